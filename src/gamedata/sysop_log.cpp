/*
 * Words the blocks of the sysop's log and adds to it through the journal, so that its lines belong
 * to the same step as the run's other changes.
 */
#include "gamedata/sysop_log.h"

#include "gamedata/text_record.h"
#include "storage/files.h"

namespace qz::gamedata {

namespace {

constexpr const char* kFile = "sysop.log";

std::string rule() {
  return plainLine(std::string(56, '='));
}

}  // namespace

std::string_view bigWinnerText(int matchCount) {
  switch (matchCount) {
    case 4:
      return " had 4 numbers guessed correctly!";
    case 5:
      return " had 5 numbers guessed correctly!";
    case 6:
      return " had 6 numbers guessed correctly!";
    default:
      return {};
  }
}

std::string bigWinnersHeading(const platform::LocalTime& now) {
  return rule() + plainLine("BIG WINNERS as of " + platform::dateText(now));
}

void appendResetNote(const platform::LocalTime& now, platform::Journal& journal) {
  journal.append(kFile, rule() + plainLine("LOTTO reset on " + platform::dateText(now)));
}

// Keeps the log's file name private to this code: the drawing gets the appender and never needs
// the name.
platform::FileOut& sysopLogAppender(platform::Journal& journal) {
  return journal.appender(kFile);
}

}  // namespace qz::gamedata
