#include "gamedata/day_files.h"

#include "gamedata/text_record.h"
#include "platform/files.h"
#include "platform/runtime_error.h"

namespace qz::gamedata {

std::string dayFileName(int day) {
  return std::to_string(day) + "day.dat";
}

std::string prizeWinnersHeading(const platform::LocalTime& now) {
  return plainLine("--=== PRIZE WINNERS for " + platform::dateText(now) + " ===--");
}

Problems shiftDayFiles() {
  const std::string oldest = dayFileName(kDayFiles);
  if (!platform::fileExists(oldest)) throw RuntimeError{kErrFileNotFound, 0, oldest};
  Problems problems;
  for (int day = kDayFiles - 1; day >= 1; --day) {
    Problems copied = copyCommand(dayFileName(day), dayFileName(day + 1));
    // The copy replaces the oldest day in one rename, so a run killed here never leaves it
    // missing (a rerun would stop on it); only a failed copy deletes it, as deleting first did.
    if (day == kDayFiles - 1 && !copied.empty()) platform::removeFile(oldest);
    for (auto& problem : copied) problems.push_back(std::move(problem));
  }
  return problems;
}

void resetDayFiles() {
  for (int day = 1; day <= kDayFiles; ++day) {
    platform::writeFileAtomic(dayFileName(day), plainLine(kNotUsedYet));
  }
}

Problems joinSevenDayList() {
  std::vector<std::string> days;
  for (int day = 1; day <= kDayFiles; ++day) days.push_back(dayFileName(day));
  return joinCommand(days, "lotto7.dat");
}

}  // namespace qz::gamedata
