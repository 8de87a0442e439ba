#include "door/door_platform.h"

#include <unistd.h>
#include <csignal>
#include <exception>
#include <memory>
#include <vector>

#include "door/caller_line_choice.h"
#include "door/command_line.h"
#include "door/console_watch.h"
#include "door/door_state.h"
#include "door/visit.h"
#include "lines/caller_lines.h"
#include "lines/stdio_line.h"
#include "system/clock.h"
#include "system/hangup_signal.h"
#include "system/runtime_error.h"
#include "system/shell.h"
#include "terminal/console.h"
#include "terminal/console_terminal.h"
#include "terminal/platform.h"
#include "terminal/terminal_text.h"
#include "terminal/watch_server.h"

namespace qz {

namespace {

void installSignals(platform::Console& console) {
  platform::installHangupSignal();
  platform::restoreTerminalsOnSignals(console);
}

// Under a pty host the door leads the session of its caller's pty: that terminal is the
// caller, not the sysop. FD says the same.
std::vector<int> likelyCallerFds(const DoorCommandLine& words) {
  const bool sessionLeader = ::getsid(0) == ::getpid();
  if (words.fossil || (sessionLeader && ::isatty(0))) return {0, 1};
  return {};
}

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
  }

  ~DoorSession() {
    restore();
    if (v_.machine.console != nullptr) {
      platform::forgetConsoleOnSignals(*v_.machine.console);
      v_.machine.console->attachWatchers(nullptr);
    }
    v_.door.makeCallerLine = nullptr;
    v_.door.offerConsole = nullptr;
    watchers_.reset();
  }
  DoorSession(const DoorSession&) = delete;
  DoorSession& operator=(const DoorSession&) = delete;

  void restore() {
    releaseCallerLine(v_);
    if (v_.machine.console != nullptr) v_.machine.console->restore();
    platform::restoreStdioLine();
  }

 private:
  std::unique_ptr<platform::CallerLine> makeLine(LineKind kind, const CallerRecord& caller) {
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
    platform::restoreTerminalsOnSignals(*none);
    console->restore();
    console->attachWatchers(nullptr);
    console = std::move(none);
    console->attachWatchers(watchers_.get());
  }

  // The console on the node's socket, for qzlotto WATCH and WHO. Without it (another process
  // holds the node, or the folder cannot be made) the visit goes on unwatched.
  void offerConsole() {
    watchers_ = platform::WatchServer::open(v_.caller.nodeNumber);
    if (watchers_ == nullptr) return;
    watchers_->setStatus([this] { return watchStatusFields(v_); });
    watchers_->refuseKey(shellKey(), shellRefusedNotice());
    v_.machine.console->attachWatchers(watchers_.get());
  }

  Visit& v_;
  std::unique_ptr<platform::WatchServer> watchers_;
};

}  // namespace

platform::Machine doorMachine(const std::string& commandLine) {
  return platform::Machine(
      std::make_unique<platform::SystemClock>(), std::make_unique<platform::NoLine>(),
      platform::openLocalConsole(likelyCallerFds(parseDoorCommandLine(commandLine))),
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
    platform::reportProblem(error.describe());
    status = 1;
  } catch (const std::exception& error) {
    machine.restore();
    platform::reportProblem(error.what());
    status = 1;
  }
  machine.restore();
  for (const std::string& failure : v.door.startUpFailures) platform::reportProblem(failure);
  return status;
}

}  // namespace qz
