/*
 * Loads and saves the seven match counts in index order, as only a value's position in the file
 * tells which count it is.
 */
#include "gamedata/match_counts.h"

#include "gamedata/text_record.h"
#include "storage/files.h"

namespace qz::gamedata {

namespace {
constexpr const char* kFile = "lnumw.dat";
}

MatchCounts loadMatchCounts() {
  TextReader reader = TextReader::open(kFile);
  MatchCounts counts;
  // Fewer than seven fields end in "Input Past End".
  for (float& count : counts.counts) count = reader.readNumber();
  return counts;
}

void saveMatchCounts(const MatchCounts& counts, platform::Journal& journal) {
  std::string text;
  for (float count : counts.counts) text += FieldLine().number(count).line();
  journal.replace(kFile, text);
}

}  // namespace qz::gamedata
