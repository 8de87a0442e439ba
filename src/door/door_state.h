// The door framework's own state of a visit beside the screen, input and time states: the words
// it was started with, the open configuration file, the run-time error it survived, the chat
// flag and the seam that makes its caller's line.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "caller/caller_record.h"
#include "door/command_line.h"
#include "system/caller_line.h"

namespace qz {

namespace gamedata {
class DoorConfigFile;
}

enum class LineKind {
  None,     // a local visit
  Stdio,    // FD on the command line, or DOOR.SYS COM0:STDIO: standard input/output
  Socket,   // DOOR.SYS COM0:SOCKET<n> or DOOR32.SYS telnet: the host's descriptor n
  Serial,   // the serial device of comPort (or the host's descriptor DOOR32.SYS names)
  Connect,  // CONNECT= on the command line: a connection to the host's port
};

// A run-time error the door survived; the exit logs it in PORTCO.ERR when its code is not 0.
struct RecordedError {
  i16 code = 0;
  i16 location = 0;
};

struct DoorState {
  DoorState();
  ~DoorState();
  DoorState(DoorState&&) noexcept;
  DoorState& operator=(DoorState&&) noexcept;

  // The words of the command line the visit was started with.
  DoorCommandLine StartCommandLine;
  // File 1: the door configuration file, open from start-up until the game closes it.
  std::unique_ptr<gamedata::DoorConfigFile> configFile;
  RecordedError LastRuntimeError;
  // 1 while the sysop chat runs.
  i16 ChatActive = 0;
  // Makes the (unopened) line of a kind; the real program sets it. When it is empty, as in the
  // in-process tests, the line the visit's machine was made with is used.
  std::function<std::unique_ptr<platform::CallerLine>(LineKind, const CallerRecord&)>
      makeCallerLine;
  // Offers the console to watchers (qzlotto WATCH) on the node's socket; the real program sets
  // it, the in-process tests leave it empty. Called once, at the visit's first wait (see
  // offerConsoleOnce), so that making the socket never delays the caller's first screen.
  std::function<void()> offerConsole;
  // A visit that turned out local (its drop file says so) has no caller's line: the door's
  // terminal is its console after all, even where start-up took it for a pty host's caller. The
  // real program sets it; start-up calls it before the first screen.
  std::function<void()> takeTerminalForLocalVisit;
  // The prompt the visit waits at, for qzlotto WHO: each input names it (InputOptions), a chat
  // or a shell for its own time (InterruptedInput).
  const char* promptName = "";
  // The kind start-up chose (the line made for it is the visit's machine's).
  LineKind lineKind = LineKind::None;
  // What start-up or the exit could not do, one line each (the file or device and the reason);
  // the program writes them on standard error once the terminals are back.
  std::vector<std::string> startUpFailures;
};

struct Visit;

// The first wait of the visit (for input, or a Delay) offers the console; later ones do nothing.
void offerConsoleOnce(Visit& v);

}  // namespace qz
