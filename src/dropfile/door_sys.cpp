// DOOR.SYS: its 52 lines, and line 1, which names the caller's line.
#include <vector>

#include "dropfile/drop_formats.h"
#include "dropfile/line_fields.h"

namespace qz::dropfile {

namespace {

using R = CallerRecord;

constexpr int kLineCount = 52;

// Line 1 "COM0:SOCKET<n>": the caller is on inherited descriptor n.
bool socketLine(const std::string& line, int& descriptor) {
  // The digits start at index 11, the length of the prefix, so "COM0:SOCKET12" gives 12. A line no
  // longer than the prefix fails the next test, which keeps an empty string from std::stoi, where
  // it would throw.
  constexpr std::string_view kPrefix = "COM0:SOCKET";
  if (line.size() <= kPrefix.size() || line.compare(0, kPrefix.size(), kPrefix) != 0) return false;
  std::string digits = line.substr(kPrefix.size());
  // With nine digits at most the largest value is 999999999, which fits a 32-bit int, so std::stoi
  // cannot go out of range. The descriptor is written only after these tests, so a refused line
  // leaves the record's value as it was.
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  descriptor = std::stoi(digits);
  return true;
}

// Line 1 names the caller's line: a COM port, one of the forms Linux hosts write (the caller on
// standard input/output or on a socket, still a remote caller), or anything else, a local visit.
// It runs after line 2, whose speed a local visit replaces.
void takePortLine(R& r) {
  const std::string& port = r.comPortText;
  for (i16 n = 1; n <= 4; ++n) {
    if (port == "COM" + std::to_string(n) + ":") {
      r.comPort = n;
      return;
    }
  }
  r.comPort = 0;
  if (port == "COM0:STDIO") {
    r.hostLine = HostLine::Stdio;
  } else if (socketLine(port, r.socketDescriptor)) {
    r.hostLine = HostLine::Socket;
  } else {
    r.localMode = true;
    r.connectSpeed = "LOCAL";
  }
}

// MM/DD/YY becomes MM-DD-YY; a line of any other form (a host's "Never.") stays as it is.
std::string dashedDate(const std::string& s) {
  constexpr std::string_view kForm = "99/99/99";
  if (s.size() != kForm.size()) return s;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool digit = s[i] >= '0' && s[i] <= '9';
    // A 9 in the form stands for any digit, and a slash only for itself. Just the shape is
    // checked, not whether the month or day exists.
    if (kForm[i] == '9' ? !digit : s[i] != kForm[i]) return s;
  }
  // midPart counts from 1, so "07/04/95" gives "07", then "04" from position 4, then "95", joined
  // as "07-04-95". A date already dashed fails the form above and comes back unchanged.
  return leftPart(s, 2) + "-" + midPart(s, 4, 2) + "-" + rightPart(s, 2);
}

const std::vector<LineField>& doorSysTable() {
  static const std::vector<LineField> table = {
      textLine(1, &R::comPortText),
      {2,
       [](R& r, const std::string& s) {
         r.doorSysSpeedText = s;
         r.connectSpeed = s;
       },
       [](const R& r) { return r.doorSysSpeedText; }},
      keptNumberLine(3, &R::parityBits),
      numberLine(4, &R::nodeNumber),
      textLine(5, &R::portSpeed),
      yesNoLine(6, &R::screenDisplay),
      yesNoLine(7, &R::printerOn),
      yesNoLine(8, &R::pageBell),
      yesNoLine(9, &R::callerAlarm),
      nameLine(10, &R::userName),
      textLine(11, &R::city),
      textLine(12, &R::homePhone),
      textLine(13, &R::dataPhone),
      textLine(14, &R::password),
      numberLine(15, &R::securityLevel),
      numberLine(16, &R::timesOn),
      {17, [](R& r, const std::string& s) { r.lastDateOn = dashedDate(s); },
       [](const R& r) { return r.lastDateOn; }},
      textLine(18, &R::secondsLeftText),
      numberLine(19, &R::minutesLeft, &R::minutesLeftNow),
      {20,
       [](R& r, const std::string& s) {
         // The text is kept beside the flag because the flag alone could not restore a mode other
         // than "GR" when the line is written back.
         r.graphicsModeText = s;
         r.colorGraphics = s == "GR";
       },
       [](const R& r) { return r.graphicsModeText; }},
      keptNumberLine(21, &R::pageLength),
      textLine(22, &R::expertMode),
      textLine(23, &R::conferencesJoined),
      {24, [](R& r, const std::string& s) { r.currentConference = s; },
       [](const R& r) { return stripLeadingBlanks(r.currentConference); }},
      textLine(25, &R::expirationDate),
      keptNumberLine(26, &R::userRecordNumber),
      textLine(27, &R::defaultProtocol),
      numberLine(28, &R::totalUploads),
      numberLine(29, &R::totalDownloads),
      keptNumberLine(30, &R::downloadKToday),
      keptNumberLine(31, &R::downloadKLimit),
      textLine(32, &R::birthDate),
      textLine(33, &R::mainDirectoryPath),
      textLine(34, &R::genDirectoryPath),
      textLine(35, &R::dropSysopName),
      nameLine(36, &R::aliasName),
      textLine(37, &R::eventTime),
      yesNoLine(38, &R::errorCorrected),
      textLine(39, &R::ansiNgText),
      textLine(40, &R::recordLockingText),
      keptNumberLine(41, &R::defaultColor),
      keptNumberLine(42, &R::timeCredits),
      textLine(43, &R::lastNewFilesScanDate),
      {44, [](R& r, const std::string& s) { setLogonTime(r, s); },
       [](const R& r) { return r.logonTimeText; }},
      textLine(45, &R::lastCallTime),
      keptNumberLine(46, &R::maxDailyFiles),
      keptNumberLine(47, &R::filesDownloadedToday),
      keptNumberLine(48, &R::uploadKTotal),
      keptNumberLine(49, &R::downloadKTotal),
      textLine(50, &R::userComment),
      keptNumberLine(51, &R::doorsOpened),
      keptNumberLine(52, &R::messagesLeft),
  };
  return table;
}

void takePortAndLogon(R& r, const DropLines&, platform::Clock& clock) {
  takePortLine(r);
  if (r.logonTimeText.empty()) {
    setLogonTime(r, currentHhMm(clock));
  }
}

// The main directory is tested first, so while it is empty the count is 32 even if a general
// directory is set.
int linesWritten(const R& r) {
  return r.mainDirectoryPath.empty() ? 32 : r.genDirectoryPath.empty() ? 33 : kLineCount;
}

}  // namespace

// constinit requires this to be set up at compile time. The table is therefore given as a
// function, and its vector is built on the first call.
constinit const LineFormat kDoorSysLines{.lineCount = kLineCount,
                                         .table = doorSysTable,
                                         .after = takePortAndLogon,
                                         .linesWritten = linesWritten};

}  // namespace qz::dropfile
