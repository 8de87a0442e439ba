// DOOR32.SYS: its eleven lines, and the comm type and handle of lines 1 and 2.
#include <vector>

#include "dropfile/drop_formats.h"
#include "dropfile/line_fields.h"

namespace qz::dropfile {

namespace {

using R = CallerRecord;

constexpr int kLineCount = 11;

// Line 1, the comm type.
enum CommType : int { kLocal = 0, kSerial = 1, kTelnet = 2 };

// Line 10: 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 the most the terminal has. Only ASCII is a plain
// caller.
void takeEmulation(R& r, const std::string& s) {
  const bool ansi = numericValue(s) != 0;
  r.ansiTerminal = ansi;
  r.colorGraphics = ansi;
}

const std::vector<LineField>& door32Table() {
  static const std::vector<LineField> table = {
      {3,
       [](R& r, const std::string& s) {
         r.connectSpeed = s;
         r.portSpeed = s;
       },
       {}},
      keptNumberLine(5, &R::userRecordNumber),
      textLine(6, &R::userName),
      textLine(7, &R::aliasName),
      numberLine(8, &R::securityLevel),
      numberLine(9, &R::minutesLeft),
      {10, takeEmulation, {}},
      numberLine(11, &R::nodeNumber),
  };
  return table;
}

// Lines 1 and 2: the comm type and its handle. Telnet with handle 0 or -1 is the caller on
// standard input/output, with any other handle that inherited socket; a serial line may be a
// descriptor the host left open (else the port: DOOR32.SYS names no port number, so COM1).
void takeCommLine(R& r, const DropLines& lines) {
  const std::int64_t type = numericValue(lines[1]);
  const int handle = saturate<int>(numericValue(lines[2]));
  r.comPortText = lines[1];
  r.comPort = 0;
  if (type == kTelnet) {
    if (handle == 0 || handle == -1) {
      r.hostLine = HostLine::Stdio;
    } else {
      r.hostLine = HostLine::Socket;
      r.socketDescriptor = handle;
    }
  } else if (type == kSerial) {
    r.comPort = 1;
    r.hostLine = HostLine::SerialDescriptor;
    r.socketDescriptor = handle;
  } else {
    r.localMode = true;
    r.connectSpeed = "LOCAL";
  }
}

void commLineAndDefaults(R& r, const DropLines& lines, platform::Clock& clock) {
  takeCommLine(r, lines);
  if (r.userName.empty()) r.userName = r.aliasName;
  if (r.nodeNumber <= 0) r.nodeNumber = 1;
  r.screenDisplay = true;
  setLogonTime(r, currentHhMm(clock));
}

}  // namespace

constinit const LineFormat kDoor32SysLines{
    .lineCount = kLineCount, .table = door32Table, .after = commLineAndDefaults};

}  // namespace qz::dropfile
