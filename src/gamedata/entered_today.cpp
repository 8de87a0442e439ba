#include "gamedata/entered_today.h"

#include "gamedata/lotto_log.h"
#include "gamedata/text_record.h"
#include "platform/files.h"
#include "platform/game_lock.h"

namespace qz::gamedata {

namespace {
constexpr const char* kFile = "lptoday.dat";
}

bool enteredToday(const std::string& userName) {
  TextReader reader = TextReader::open(kFile);
  while (!reader.atEnd()) {
    if (reader.readField() == userName) return true;
  }
  return false;
}

void markEnteredToday(const std::string& userName, const platform::LocalTime& now) {
  platform::GameLock lock;
  appendEntryLog(userName, now);
  platform::appendLines(kFile, plainLine(userName));
}

void resetEnteredToday(std::string_view placeholder, platform::Journal& journal) {
  journal.replace(kFile, plainLine(placeholder));
}

}  // namespace qz::gamedata
