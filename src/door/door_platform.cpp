#include "door/door_platform.h"

#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

#include "door/caller_line_choice.h"
#include "door/command_line.h"
#include "door/console_watch.h"
#include "door/door_state.h"
#include "platform/caller_lines.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/console_terminal.h"
#include "platform/hangup_signal.h"
#include "platform/platform.h"
#include "platform/runtime_error.h"
#include "platform/shell.h"
#include "platform/stdio_line.h"
#include "platform/watch_server.h"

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

class DoorMachine {
 public:
  explicit DoorMachine(const std::string& commandLine)
      : console_(platform::openLocalConsole(likelyCallerFds(parseDoorCommandLine(commandLine)))) {
    platform::Platform p;
    p.clock = &clock_;
    p.line = &noLine_;
    p.console = console_.get();
    p.shell = &shell_;
    platform::install(p);
    installSignals(*console_);
    Door.makeCallerLine = [this](LineKind kind, const CallerRecord& caller) {
      return makeLine(kind, caller);
    };
    Door.offerConsole = [this] { offerConsole(); };  // at the first wait of the visit
  }

  ~DoorMachine() {
    restore();
    platform::forgetConsoleOnSignals(*console_);
    Door.makeCallerLine = nullptr;
    Door.offerConsole = nullptr;
    console_->attachWatchers(nullptr);
    watchers_.reset();
    platform::install(platform::Platform{});
  }

  void restore() {
    releaseCallerLine();
    console_->restore();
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
        return platform::makeConnectLine(Door.StartCommandLine.connectAddress);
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
    const int tty = console_->keyboardFd();
    if (!platform::sameTerminal(tty, 0) && !platform::sameTerminal(tty, 1)) return;
    auto none = std::make_unique<platform::NullConsole>();
    platform::restoreTerminalsOnSignals(*none);
    console_->restore();
    console_->attachWatchers(nullptr);
    console_ = std::move(none);
    platform::current().console = console_.get();
    console_->attachWatchers(watchers_.get());
  }

  // The console on the node's socket, for qzlotto WATCH and WHO. Without it (another process
  // holds the node, or the folder cannot be made) the visit goes on unwatched.
  void offerConsole() {
    watchers_ = platform::WatchServer::open(Caller.nodeNumber);
    if (watchers_ == nullptr) return;
    watchers_->setStatus(watchStatusFields);
    watchers_->refuseKey(shellKey(), shellRefusedNotice());
    console_->attachWatchers(watchers_.get());
  }

  platform::SystemClock clock_;
  platform::NoLine noLine_;
  platform::SystemShell shell_;
  std::unique_ptr<platform::Console> console_;
  std::unique_ptr<platform::WatchServer> watchers_;
};

void reportError(const char* what) {
  std::fprintf(stderr, "qzlotto: %s\n", what);
}

}  // namespace

int runDoor(const std::string& commandLine, const std::function<void()>& visit) {
  DoorMachine machine(commandLine);
  int status = 0;
  try {
    visit();
  } catch (const ProgramEnd& end) {
    status = end.exitCode;
  } catch (const RuntimeError& error) {
    machine.restore();
    reportError(error.describe().c_str());
    status = 1;
  } catch (const std::exception& error) {
    machine.restore();
    reportError(error.what());
    status = 1;
  }
  machine.restore();
  for (const std::string& failure : Door.startUpFailures) reportError(failure.c_str());
  return status;
}

}  // namespace qz
