#include "dropfile/chain_txt.h"

#include <vector>

#include "dropfile/drop_file_io.h"
#include "dropfile/line_fields.h"

namespace qz {

namespace {

using namespace dropfile;
using R = CallerRecord;

constexpr int kLineCount = 29;

// CHAIN.TXT counts time in seconds; the record counts whole minutes, rounded down.
i16 minutesOf(const std::string& seconds) {
  return saturate<i16>(floorDivide(numericValue(seconds), 60));
}

bool contains(const std::string& s, std::string_view part) {
  return s.find(part) != std::string::npos;
}

const std::vector<LineField>& chainTable() {
  static const std::vector<LineField> table = {
      textLine(3, &R::userName),
      textLine(8, &R::lastDateOn),
      numberLine(10, &R::pageLength),
      numberLine(11, &R::securityLevel),
      {14, [](R& r, const std::string& s) { r.colorGraphics = contains(s, "1") ? -1 : 0; }, {}},
      {16, [](R& r, const std::string& s) { r.minutesLeft = minutesOf(s); }, {}},
      {20,
       [](R& r, const std::string& s) { r.connectSpeed = contains(s, "KB") ? "LOCAL" : s; },
       {}},
      numberLine(21, &R::comPort),
      {25, [](R& r, const std::string& s) { r.minutesUsed = minutesOf(s); }, {}},
      numberLine(27, &R::totalUploads),
      numberLine(29, &R::totalDownloads),
  };
  return table;
}

}  // namespace

void parseChainTxt(CallerRecord& r, std::string_view bytes) {
  readTable(r, bytes, kLineCount, chainTable());
  r.screenDisplay = -1;
  r.nodeNumber = 1;
}

void readChainTxt(CallerRecord& r, const DropFileReading& reading) {
  parseChainTxt(r, openTextDropFile(r, kDropChainTxt, kChainTxtLocation, reading.reporter));
}

}  // namespace qz
