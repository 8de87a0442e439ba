/*
 * Composes the text of the results file as CR LF lines. The heading, the match wording and the
 * closing lines are handed back for the caller to put together, while the reset replaces the whole
 * file through the journal. Both openings share the same date and time lines.
 */
#include "gamedata/results_list.h"

#include "gamedata/text_record.h"
#include "storage/files.h"

namespace qz::gamedata {

namespace {

std::string dateAndTimeLines(const platform::LocalTime& now) {
  return plainLine("Results of lotto drawing for " + platform::dateText(now)) +
         plainLine("Maintenance was run at " + platform::timeText(now)) + plainLine("");
}

}  // namespace

std::string resultsHeading(const platform::LocalTime& now, const WinningNumbers& winning) {
  std::string numbers = "Winning numbers were: ";
  for (std::size_t i = 0; i < winning.numbers.size(); ++i) {
    if (i > 0) numbers += " - ";
    // plainNumber brings a sign position and a trailing blank of its own, so 5 and 12 are joined
    // as " 5  -  12 ".
    numbers += plainNumber(winning.numbers[i]);
  }
  return dateAndTimeLines(now) + plainLine(numbers) + plainLine("");
}

// Not interchangeable with bigWinnerText: the two word 4 to 6 matches differently.
std::string_view matchResultText(int matchCount) {
  switch (matchCount) {
    case 1:
      return " had 1 number guessed correctly!";
    case 2:
      return " had 2 numbers guessed correctly!";
    case 3:
      return " had 3 numbers guessed correctly!";
    case 4:
      return " had 4 number guessed correctly!";
    case 5:
      return " had 5 number guessed correctly!";
    case 6:
      return " had 6 number guessed correctly!";
    default:
      return {};
  }
}

std::string completedLine(const platform::LocalTime& now) {
  return plainLine("Maintenance completed at " + platform::timeText(now));
}

std::string noTicketsResults() {
  return plainLine("") + plainLine("No tickets purchased yesterday!");
}

void saveResetResults(const platform::LocalTime& now, platform::Journal& journal) {
  journal.replace("lnumw.txt",
                  dateAndTimeLines(now) + plainLine("LOTTO was reset!") + plainLine(""));
}

}  // namespace qz::gamedata
