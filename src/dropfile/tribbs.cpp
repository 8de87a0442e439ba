// TRIBBS.SYS: its 18 lines, blanks kept unless a line says otherwise.
#include <vector>

#include "dropfile/drop_formats.h"
#include "dropfile/line_fields.h"

namespace qz::dropfile {

namespace {

using R = CallerRecord;

constexpr int kLineCount = 18;

// A speed of "0" is a local caller; LOCAL goes back as "0".
std::string speedText(const std::string& speed) {
  return speed == "LOCAL" ? "0" : speed;
}

// This format does not strip its lines, so the blanks come off here: " Y " is true. The comparison
// is exact, and a lower-case y is false.
LineField strippedYesLine(int line, FlagField field) {
  return {line, [field](R& r, const std::string& s) { r.*field = stripBlanks(s) == "Y"; },
          [field](const R& r) { return yesNoText(r.*field); }};
}

const std::vector<LineField>& tribbsTable() {
  static const std::vector<LineField> table = {
      keptNumberLine(1, &R::userRecordNumber),
      {2,
       [](R& r, const std::string& s) {
         r.userName = s;
         // The first name ends at the first blank, so "ANN LEE" gives ANN. A name without a blank
         // leaves the first name unchanged, and a leading blank makes it empty.
         std::size_t blank = s.find(' ');
         if (blank != std::string::npos) r.firstName = s.substr(0, blank);
       },
       [](const R& r) { return spelledAsRead(r, r.userName); }},
      textLine(3, &R::password),
      numberLine(4, &R::securityLevel),
      {5, [](R& r, const std::string& s) { r.expertMode = stripBlanks(s); },
       [](const R& r) { return r.expertMode; }},
      strippedYesLine(6, &R::ansiTerminal),
      numberLine(7, &R::minutesLeft, &R::minutesLeftNow),
      textLine(8, &R::homePhone),
      textLine(9, &R::city),
      textLine(10, &R::birthDate),
      numberLine(11, &R::nodeNumber),
      numberLine(12, &R::comPort),
      {13, [](R& r, const std::string& s) { r.connectSpeed = s == "0" ? "LOCAL" : s; },
       [](const R& r) { return speedText(r.connectSpeed); }},
      {14, [](R& r, const std::string& s) { r.portSpeed = s == "0" ? r.connectSpeed : s; },
       [](const R& r) { return speedText(r.portSpeed); }},
      carriedTextLine(15),
      strippedYesLine(16, &R::errorCorrected),
      carriedTextLine(17),
      {18, [](R& r, const std::string& s) { r.sysopName = stripBlanks(s); },
       [](const R& r) { return r.sysopName; }},
  };
  return table;
}

// Fills in what no entry of the table stores. The last date on is a fixed text, not taken from the
// clock.
void defaultsOfAVisit(R& r, const DropLines&, platform::Clock& clock) {
  r.screenDisplay = true;
  setLogonTime(r, currentHhMm(clock));
  r.timesOn = 1;
  r.lastDateOn = "01-01-80";
}

}  // namespace

// With stripping off, blanks in the name, password and city reach the record; entries that must
// ignore them strip their own line.
constinit const LineFormat kTribbsSysLines{
    .lineCount = kLineCount, .table = tribbsTable, .strip = false, .after = defaultsOfAVisit};

}  // namespace qz::dropfile
