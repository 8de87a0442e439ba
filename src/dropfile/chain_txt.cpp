// CHAIN.TXT: the 11 of its 29 lines the door uses.
#include <vector>

#include "dropfile/drop_formats.h"
#include "dropfile/line_fields.h"

namespace qz::dropfile {

namespace {

using R = CallerRecord;

constexpr int kLineCount = 29;

// CHAIN.TXT counts time in seconds; the record counts whole minutes, rounded down.
i16 minutesOf(int line, const std::string& seconds) {
  // The quotient goes back through text so that numberIn makes the i16 from it, as for a plain
  // number line. 3599 seconds give 59 minutes, and 59 seconds give 0.
  return numberIn<i16>(line, numberText(floorDivide(numericValue(seconds), 60)));
}

bool contains(const std::string& s, std::string_view part) {
  return s.find(part) != std::string::npos;
}

// The rows written out by hand have an empty writer, as their readers keep only a result from
// which the line cannot be rebuilt: 3599 seconds become 59 minutes, which would go back as 3540.
const std::vector<LineField>& chainTable() {
  static const std::vector<LineField> table = {
      textLine(3, &R::userName),
      textLine(8, &R::lastDateOn),
      keptNumberLine(10, &R::pageLength),
      numberLine(11, &R::securityLevel),
      {14, [](R& r, const std::string& s) { r.colorGraphics = contains(s, "1"); }, {}},
      {16, [](R& r, const std::string& s) { r.minutesLeft = minutesOf(16, s); }, {}},
      {20,
       [](R& r, const std::string& s) { r.connectSpeed = contains(s, "KB") ? "LOCAL" : s; },
       {}},
      numberLine(21, &R::comPort),
      {25, [](R& r, const std::string& s) { r.minutesUsed = minutesOf(25, s); }, {}},
      numberLine(27, &R::totalUploads),
      numberLine(29, &R::totalDownloads),
  };
  return table;
}

// No row of the table sets these two fields, so fixed values can be filled in after the lines
// without overwriting anything read.
void screenAndNode(R& r, const DropLines&, platform::Clock&) {
  r.screenDisplay = true;
  r.nodeNumber = 1;
}

}  // namespace

constinit const LineFormat kChainTxtLines{
    .lineCount = kLineCount, .table = chainTable, .after = screenAndNode};

}  // namespace qz::dropfile
