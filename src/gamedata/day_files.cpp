/*
 * Keeps the seven daily winners files as a shifting row, with every change made through the
 * caller's journal. After shiftDayFiles, 1day.dat still holds the text just copied to 2day.dat,
 * until something replaces it.
 */
#include "gamedata/day_files.h"

#include "gamedata/text_record.h"
#include "storage/files.h"
#include "system/runtime_error.h"

namespace qz::gamedata {

std::string dayFileName(int day) {
  return std::to_string(day) + "day.dat";
}

std::string prizeWinnersHeading(const platform::LocalTime& now) {
  return plainLine("--=== PRIZE WINNERS for " + platform::dateText(now) + " ===--");
}

Problems shiftDayFiles(platform::Journal& journal) {
  const std::string oldest = dayFileName(kDayFiles);
  // Checked before the first copy, so a missing file stops the shift with nothing moved.
  if (!journal.exists(oldest)) throw RuntimeError{kErrFileNotFound, 0, oldest};
  Problems problems;
  // Runs from 6 down to 1 so that each file is copied before it is overwritten; upwards, 1day.dat
  // would spread into all of them.
  for (int day = kDayFiles - 1; day >= 1; --day) {
    Problems copied = copyCommand(dayFileName(day), dayFileName(day + 1), journal);
    // Deleting 7day.dat first and then copying onto it leaves it deleted when the copy fails.
    if (day == kDayFiles - 1 && !copied.empty()) journal.remove(oldest);
    for (auto& problem : copied) problems.push_back(std::move(problem));
  }
  return problems;
}

void resetDayFiles(platform::Journal& journal) {
  for (int day = 1; day <= kDayFiles; ++day) {
    journal.replace(dayFileName(day), plainLine(kNotUsedYet));
  }
}

Problems joinSevenDayList(platform::Journal& journal) {
  std::vector<std::string> days;
  for (int day = 1; day <= kDayFiles; ++day) days.push_back(dayFileName(day));
  return joinCommand(days, "lotto7.dat", journal);
}

}  // namespace qz::gamedata
