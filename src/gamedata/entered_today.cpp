#include "gamedata/entered_today.h"

#include "gamedata/lotto_log.h"
#include "gamedata/text_record.h"
#include "storage/files.h"
#include "storage/game_lock.h"
#include "system/dos_text.h"

namespace qz::gamedata {

namespace {
constexpr const char* kFile = "lptoday.dat";
}

// Whole lines: a name holds commas ("DOE, JOHN") that a field read would cut it at.
bool enteredToday(const std::string& userName) {
  TextReader reader = TextReader::open(kFile);
  while (!reader.atEnd()) {
    const std::string name = platform::stripBlanks(reader.readLine());
    if (!name.empty() && name == userName) return true;
  }
  return false;
}

bool markEnteredToday(const std::string& userName, const platform::LocalTime& now) {
  // Looked for again under the lock that records it: the same caller starting on two nodes at
  // once enters on one of them only.
  platform::GameLock lock;
  if (enteredToday(userName)) return false;
  appendEntryLog(userName, now);
  platform::appendLines(kFile, plainLine(userName));
  return true;
}

void resetEnteredToday(std::string_view placeholder, platform::Journal& journal) {
  journal.replace(kFile, plainLine(placeholder));
}

}  // namespace qz::gamedata
