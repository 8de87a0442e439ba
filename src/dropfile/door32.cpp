#include "dropfile/door32.h"

#include <vector>

#include "dropfile/drop_file_io.h"
#include "dropfile/line_fields.h"

namespace qz {

namespace {

using namespace dropfile;
using R = CallerRecord;

constexpr int kLineCount = 11;

// Line 10: 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 the most the terminal has. Only ASCII is a plain
// caller.
void takeEmulation(R& r, const std::string& s) {
  const i16 flag = numericValue(s) == 0 ? 0 : -1;
  r.ansiTerminal = flag;
  r.colorGraphics = flag;
}

const std::vector<LineField>& door32Table() {
  static const std::vector<LineField> table = {
      {3,
       [](R& r, const std::string& s) {
         r.connectSpeed = s;
         r.portSpeed = s;
       },
       {}},
      numberLine(5, &R::userRecordNumber),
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
  if (type == kDoor32Telnet) {
    if (handle == 0 || handle == -1) {
      r.hostLine = HostLine::Stdio;
    } else {
      r.hostLine = HostLine::Socket;
      r.socketDescriptor = handle;
    }
  } else if (type == kDoor32Serial) {
    r.comPort = 1;
    r.hostLine = HostLine::SerialDescriptor;
    r.socketDescriptor = handle;
  } else {
    r.localMode = 1;
    r.connectSpeed = "LOCAL";
  }
}

}  // namespace

void parseDoor32Sys(CallerRecord& r, std::string_view bytes, platform::Clock& clock) {
  const DropLines lines(bytes, kLineCount, true);
  r.linesRead = lines.size();
  r.carriedLines.clear();
  readLines(r, lines, door32Table());
  takeCommLine(r, lines);
  if (r.userName.empty()) r.userName = r.aliasName;
  if (r.nodeNumber <= 0) r.nodeNumber = 1;
  r.screenDisplay = -1;
  r.logonTimeText = currentHhMm(clock);
  r.logonMinute = hhmmMinutes(r.logonTimeText);
}

void readDoor32Sys(CallerRecord& r, const DropFileReading& reading) {
  parseDoor32Sys(r, openTextDropFile(r, kDropDoor32Sys, kDoor32SysLocation, reading.reporter),
                 reading.clock);
}

}  // namespace qz
