/*
 * Loads and saves the winning numbers as one field line, in array order both ways, so a change to
 * either side must be matched in the other.
 */
#include "gamedata/winning_numbers.h"

#include "gamedata/text_record.h"
#include "storage/files.h"

namespace qz::gamedata {

namespace {
constexpr const char* kFile = "lnum.dat";
}

WinningNumbers loadWinningNumbers() {
  TextReader reader = TextReader::open(kFile);
  WinningNumbers winning;
  for (float& number : winning.numbers) number = reader.readNumber();
  return winning;
}

void saveWinningNumbers(const WinningNumbers& winning, platform::Journal& journal) {
  FieldLine line;
  for (float number : winning.numbers) line.number(number);
  journal.replace(kFile, line.line());
}

}  // namespace qz::gamedata
