// DORINFOx.DEF: its 13 lines, the node digit of its name, and the defaults of a visit.
#include <vector>

#include "dropfile/drop_formats.h"
#include "dropfile/line_fields.h"

namespace qz::dropfile {

namespace {

using R = CallerRecord;

constexpr int kLineCount = 13;

void readPort(R& r, const std::string& s) {
  r.comPortText = s;
  r.comPort = 1;
  if (s == "COM0") {
    r.localMode = true;
    r.connectSpeed = "LOCAL";
    return;
  }
  for (i16 n = 1; n <= 4; ++n) {
    if (s == "COM" + std::to_string(n)) {
      r.localMode = false;
      r.comPort = n;
    }
  }
}

// Line 5 is read before line 4, so that COM0 can turn the speed into LOCAL.
const std::vector<LineField>& dorinfoTable() {
  static const std::vector<LineField> table = {
      carriedTextLine(1),
      carriedTextLine(2),
      carriedTextLine(3),
      {5,
       [](R& r, const std::string& s) {
         r.carriedLines[5] = s;
         std::size_t blank = s.find(' ');
         if (blank != std::string::npos) r.connectSpeed = s.substr(0, blank);
       },
       [](const R& r) { return carriedText(r, 5); }},
      {4, readPort, [](const R& r) { return r.localMode ? std::string("COM0") : r.comPortText; }},
      textLine(6, &R::recordLockingText),
      nameLine(7, &R::firstName),
      nameLine(8, &R::lastName),
      textLine(9, &R::city),
      {10,
       [](R& r, const std::string& s) {
         r.graphicsModeText = s;
         r.colorGraphics = s != "0";
       },
       [](const R& r) { return r.graphicsModeText; }},
      {11, [](R& r, const std::string& s) { r.securityLevel = numberIn<i32>(11, s); },
       [](const R& r) { return signedNumberText(r.securityLevel); }},
      {12, [](R& r, const std::string& s) { r.minutesLeft = numberIn<i16>(12, s); },
       [](const R& r) { return signedNumberText(r.minutesLeftNow); }},
      carriedTextLine(13),
  };
  return table;
}

// The digit of DORINFO1.DEF: the 8th of the path's last 12 characters; 1 without one.
i16 nodeDigit(const std::string& path) {
  i16 node = saturate<i16>(numericValue(midPart(rightPart(path, 12), 8, 1)));
  return node > 0 ? node : 1;
}

void nameNodeAndDefaults(R& r, const DropLines&, platform::Clock& clock) {
  // The format names the caller only by first and last name; without a full name every caller
  // would be the same nameless player.
  if (r.userName.empty()) r.userName = stripBlanks(r.firstName + " " + r.lastName);
  r.nodeNumber = nodeDigit(r.dropFilePath);
  r.screenDisplay = true;
  r.portSpeed = r.connectSpeed;
  setLogonTime(r, currentHhMm(clock));
  r.timesOn = 1;
  r.lastDateOn = "01-01-80";
}

}  // namespace

constinit const LineFormat kDorinfoDefLines{.lineCount = kLineCount,
                                            .table = dorinfoTable,
                                            .after = nameNodeAndDefaults,
                                            .emptyLastLineDropped = true};

}  // namespace qz::dropfile
