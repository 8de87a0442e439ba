#include "door/door_platform.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <exception>
#include <initializer_list>
#include <memory>
#include <vector>

#include "door/caller_line_choice.h"
#include "door/command_line.h"
#include "door/console_watch.h"
#include "door/door_state.h"
#include "door/visit.h"
#include "lines/caller_lines.h"
#include "lines/stdio_line.h"
#include "storage/files.h"
#include "system/clock.h"
#include "system/hangup_signal.h"
#include "system/runtime_error.h"
#include "system/shell.h"
#include "system/tty.h"
#include "terminal/console.h"
#include "terminal/console_terminal.h"
#include "terminal/platform.h"
#include "terminal/terminal_text.h"
#include "terminal/watch_server.h"

namespace qz {

namespace {

// SIGHUP, SIGTERM and SIGINT end the visit at its next safe point (the drop file written back);
// only SIGQUIT still ends the program at once, with the terminals put back.
constexpr std::initializer_list<int> kSignalsThatEndAtOnce = {SIGQUIT};

void installSignals(platform::Console& console) {
  platform::installHangupSignal();
  platform::restoreTerminalsOnSignals(console, kSignalsThatEndAtOnce);
}

// A SIGHUP is the caller's hang-up when the caller's line is the door's terminal, or when the
// door has no terminal (the host sent it). Otherwise the terminal is only the sysop's console.
bool hangupIsTheCallers(LineKind kind) {
  if (!platform::hasControllingTerminal()) return true;
  return kind == LineKind::Stdio &&
         (platform::isControllingTerminal(0) || platform::isControllingTerminal(1));
}

// Under a pty host the door leads the session of its caller's pty: that terminal is the
// caller, not the sysop. FD says the same. A LOCAL visit has no caller's line, so its terminal
// is the console even when the door leads its session (a terminal window's command, ssh).
std::vector<int> likelyCallerFds(const DoorCommandLine& words) {
  if (words.local) return {};
  const bool sessionLeader = ::getsid(0) == ::getpid();
  if (words.fossil || (sessionLeader && ::isatty(0))) return {0, 1};
  return {};
}

// The caller's line's descriptors of a kind start-up chose, where the host gave them.
std::vector<int> callerDescriptors(LineKind kind, const CallerRecord& caller) {
  switch (kind) {
    case LineKind::Stdio:
      return {0, 1};
    case LineKind::Socket:
      // One that is no socket is not the caller's: the line is refused.
      if (platform::isSocketDescriptor(caller.socketDescriptor)) return {caller.socketDescriptor};
      break;
    case LineKind::Serial:
      if (caller.hostLine == HostLine::SerialDescriptor) return {caller.socketDescriptor};
      break;
    case LineKind::Connect:
    case LineKind::None:
      break;
  }
  return {};
}

// Whether two descriptors reach one line: one open file (a socket, a pipe), one device, or one
// terminal.
bool sameLine(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  if (a < 0 || b < 0 || ::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0) return false;
  if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return true;
  if (S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode) && sa.st_rdev == sb.st_rdev) return true;
  return platform::sameTerminal(a, b);
}

constexpr const char* kErrorLog = "PORTCO.ERR";

// The visit on the real machine from start to end: the signals, the line start-up asks for, the
// console offered to watchers, and everything given back at the end.
class DoorSession {
 public:
  explicit DoorSession(Visit& visit) : v_(visit) {
    if (v_.machine.console != nullptr) installSignals(*v_.machine.console);
    v_.door.makeCallerLine = [this](LineKind kind, const CallerRecord& caller) {
      return makeLine(kind, caller);
    };
    v_.door.offerConsole = [this] { offerConsole(); };  // at the first wait of the visit
    v_.door.takeTerminalForLocalVisit = [this] { takeTerminal(); };
  }

  ~DoorSession() {
    restore();
    if (v_.machine.console != nullptr) {
      platform::forgetConsoleOnSignals(*v_.machine.console);
      v_.machine.console->attachWatchers(nullptr);
    }
    v_.door.makeCallerLine = nullptr;
    v_.door.offerConsole = nullptr;
    v_.door.takeTerminalForLocalVisit = nullptr;
    watchers_.reset();
  }
  DoorSession(const DoorSession&) = delete;
  DoorSession& operator=(const DoorSession&) = delete;

  // Says `what` where the sysop reads it: on standard error, the host's log, or in the error
  // log when standard error is the caller's line (a pty host's pty, the host's socket), where
  // a server path is none of the caller's business and a host's redraw would wipe it at once.
  void report(const std::string& what) {
    if (!stderrDecided_) decideStderr(likelyCallerLine());
    if (!stderrIsCallers_) {
      platform::reportProblem(what);
      return;
    }
    appendErrorLog("qzlotto: " + what);
  }

  // Like the error handler's own line: a log that cannot be written is not reported further.
  static void appendErrorLog(const std::string& line) {
    try {
      platform::appendLines(kErrorLog, line + "\r\n");
    } catch (const RuntimeError&) {
    }
  }

  void restore() {
    releaseCallerLine(v_);
    if (v_.machine.console != nullptr) v_.machine.console->restore();
    platform::restoreStdioLine();
  }

 private:
  std::unique_ptr<platform::CallerLine> makeLine(LineKind kind, const CallerRecord& caller) {
    platform::hangupIsCallers(hangupIsTheCallers(kind));
    decideStderr(callerDescriptors(kind, caller));
    switch (kind) {
      case LineKind::Stdio:
        dropConsoleOnCallersTerminal();
        return platform::makeStdioLine();
      case LineKind::Socket:
        return platform::makeSocketLine(caller.socketDescriptor);
      case LineKind::Connect:
        return platform::makeConnectLine(v_.door.StartCommandLine.connectAddress);
      case LineKind::Serial:
      case LineKind::None:
        break;
    }
    return platform::makeSerialLine(caller.comPort, caller.hostLine == HostLine::SerialDescriptor
                                                        ? caller.socketDescriptor
                                                        : -1);
  }

  // The console's terminal turned out to be the caller's (a drop file asked for standard
  // input/output): the sysop has no console then.
  void dropConsoleOnCallersTerminal() {
    std::unique_ptr<platform::Console>& console = v_.machine.console;
    const int tty = console->keyboardFd();
    if (!platform::sameTerminal(tty, 0) && !platform::sameTerminal(tty, 1)) return;
    auto none = std::make_unique<platform::NullConsole>();
    platform::restoreTerminalsOnSignals(*none, kSignalsThatEndAtOnce);
    console->restore();
    console->attachWatchers(nullptr);
    console = std::move(none);
    console->attachWatchers(watchers_.get());
  }

  // The terminal kept from the console as a likely caller's is the console of a local visit.
  void takeTerminal() {
    std::unique_ptr<platform::Console>& console = v_.machine.console;
    if (console != nullptr && console->hasTerminal()) return;
    auto terminal = platform::openLocalConsole({});
    if (!terminal->hasTerminal()) return;
    if (console != nullptr) platform::forgetConsoleOnSignals(*console);
    console = std::move(terminal);
    installSignals(*console);
  }

  // The console on the node's socket, for qzlotto WATCH and WHO. Without it (another process
  // holds the node, or the folder cannot be made) the visit goes on unwatched.
  void offerConsole() {
    std::string why;
    watchers_ = platform::WatchServer::open(v_.caller.nodeNumber, why);
    if (watchers_ == nullptr) {
      reportNotOffered(why);
      return;
    }
    watchers_->setStatus([this] { return watchStatusFields(v_); });
    watchers_->refuseKey(shellKey(), shellRefusedNotice());
    v_.machine.console->attachWatchers(watchers_.get());
  }

  // Whether standard error is one of the caller's descriptors; decided while they are open.
  void decideStderr(const std::vector<int>& callerFds) {
    stderrDecided_ = true;
    stderrIsCallers_ = std::any_of(callerFds.begin(), callerFds.end(),
                                   [](int fd) { return sameLine(STDERR_FILENO, fd); });
  }

  // Before start-up has made a line: what the command line and a pty host make the caller's,
  // and a socket on standard input or output, which is nobody's terminal but a caller's.
  std::vector<int> likelyCallerLine() const {
    const DoorCommandLine& words = v_.door.StartCommandLine;
    if (words.local) return {};
    std::vector<int> fds = likelyCallerFds(words);
    for (int fd : {0, 1}) {
      if (platform::isSocketDescriptor(fd)) fds.push_back(fd);
    }
    return fds;
  }

  // One line on the console's status row and in PORTCO.ERR; the visit goes on.
  void reportNotOffered(const std::string& why) {
    const std::string line = notOfferedLine(why);
    v_.machine.console->write(statusRowNotice(" " + line));
    const platform::LocalTime now = v_.machine.clock->now();
    appendErrorLog(line + " ON " + platform::dateText(now) + " AT " + platform::timeText(now));
  }

  Visit& v_;
  std::unique_ptr<platform::WatchServer> watchers_;
  bool stderrDecided_ = false;
  bool stderrIsCallers_ = false;
};

}  // namespace

platform::Machine doorMachine(const DoorCommandLine& words) {
  return platform::Machine(std::make_unique<platform::SystemClock>(),
                           std::make_unique<platform::NoLine>(),
                           platform::openLocalConsole(likelyCallerFds(words)),
                           std::make_unique<platform::SystemShell>());
}

int runDoor(Visit& v, const std::function<void()>& visit) {
  DoorSession machine(v);
  int status = 0;
  try {
    visit();
  } catch (const ProgramEnd& end) {
    status = end.exitCode;
  } catch (const RuntimeError& error) {
    machine.restore();
    machine.report(error.describe());
    status = 1;
  } catch (const std::exception& error) {
    machine.restore();
    machine.report(error.what());
    status = 1;
  }
  machine.restore();
  for (const std::string& failure : v.door.startUpFailures) machine.report(failure);
  return status;
}

}  // namespace qz
