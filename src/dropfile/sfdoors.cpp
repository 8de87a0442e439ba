// SFDOORS.DAT: its 33 lines; the date and logon time come from the clock unless line 15 says.
#include <cstdint>
#include <vector>

#include "dropfile/drop_formats.h"
#include "dropfile/line_fields.h"
#include "system/clock.h"

namespace qz::dropfile {

namespace {

using R = CallerRecord;

constexpr int kLineCount = 33;

// Case does not matter but blanks do, as nothing is stripped here; any text other than TRUE counts
// as false.
bool isTrue(const std::string& s) {
  return upperCase(s) == "TRUE";
}

// Seconds since midnight as H:M, without leading zeros (36300 gives 10:5).
std::string hoursMinutes(std::int64_t seconds) {
  // Whole hours come off first, then whole minutes from the remainder; leftover seconds are
  // dropped. 86399 gives 23 hours, leaves 3599 and so becomes 23:59.
  std::int64_t hours = floorDivide(seconds, 3600);
  std::int64_t minutes = floorDivide(seconds - hours * 3600, 60);
  return numberText(hours) + ":" + numberText(minutes);
}

// Each entry pairs a line number with the way it is read into the record and the way it is written
// back, so a change to one side usually needs the matching change to the other.
const std::vector<LineField>& sfdoorsTable() {
  static const std::vector<LineField> table = {
      keptNumberLine(1, &R::userRecordNumber),
      nameLine(2, &R::userName),
      textLine(3, &R::password),
      nameLine(4, &R::firstName),
      {5, [](R& r, const std::string& s) { r.connectSpeed = numericValue(s) != 0 ? s : "LOCAL"; },
       [](const R& r) { return r.connectSpeed == "LOCAL" ? std::string("0") : r.connectSpeed; }},
      numberLine(6, &R::comPort),
      numberLine(7, &R::minutesLeft, &R::minutesLeftNow),
      carriedTextLine(8),
      carriedTextLine(9),
      {10,
       [](R& r, const std::string& s) {
         // The text is kept as it came because the two flags below cannot reproduce it.
         r.carriedLines[10] = s;
         // TRUE only switches the flags on; any other text leaves them as they were.
         if (isTrue(s)) {
           r.ansiTerminal = true;
           r.colorGraphics = true;
         }
       },
       [](const R& r) { return carriedText(r, 10); }},
      numberLine(11, &R::securityLevel),
      numberLine(12, &R::totalUploads),
      numberLine(13, &R::totalDownloads),
      keptNumberLine(14, &R::timeAllowed),
      {15,
       [](R& r, const std::string& s) {
         const i32 seconds = numberIn<i32>(15, s);
         // The seconds go back from this copy, since H:M loses them: 36330 is shown as 10:5, the
         // same as 36300.
         r.carriedLines[15] = s;
         r.logonTimeText = hoursMinutes(seconds);
       },
       [](const R& r) { return carriedText(r, 15); }},
      carriedTextLine(16),
      carriedTextLine(17),
      carriedTextLine(18),
      carriedTextLine(19),
      carriedTextLine(20),
      {21, [](R& r, const std::string& s) { r.errorCorrected = isTrue(s); },
       [](const R& r) { return std::string(r.errorCorrected ? "TRUE" : "FALSE"); }},
      carriedTextLine(22),
      carriedTextLine(23),
      numberLine(24, &R::nodeNumber),
      carriedTextLine(25),
      keptNumberLine(26, &R::filesDownloadedToday),
      keptNumberLine(27, &R::downloadKLimit),
      keptNumberLine(28, &R::downloadKToday),
      keptNumberLine(29, &R::uploadKTotal),
      keptNumberLine(30, &R::downloadKTotal),
      textLine(31, &R::homePhone),
      textLine(32, &R::city),
      {33,
       [](R& r, const std::string& s) {
         if (!s.empty()) r.carriedLines[33] = s;
       },
       [](const R& r) { return carriedText(r, 33); }},
  };
  return table;
}

void defaultsOfAVisit(R& r, platform::Clock& clock) {
  r.screenDisplay = true;
  std::string today = platform::dateText(clock.now());  // MM-DD-YYYY
  // Cuts the century out: 12-31-2024 gives "12-31-" and "24", joined as 12-31-24.
  r.lastDateOn = leftPart(today, 6) + rightPart(today, 2);
  // Line 15 replaces the logon time's text, not the minute it is counted from.
  setLogonTime(r, currentHhMm(clock));
  r.timesOn = 1;
}

}  // namespace

constinit const LineFormat kSfdoorsDatLines{.lineCount = kLineCount,
                                            .table = sfdoorsTable,
                                            .before = defaultsOfAVisit,
                                            .emptyLastLineDropped = true};

}  // namespace qz::dropfile
