// A door run as the hosts of today run one, and driven as its caller and its sysop drive it: the
// program (the real qzlotto or the framework's test door) in a game folder with its words and
// environment; the caller on a socketpair (on standard input/output or on other descriptors), on
// a pty that is also the door's controlling terminal (a pty host), or on a line the test opens
// itself (a connection back, a serial device); the sysop's console on a pty that is the door's
// controlling terminal and standard error. Every end the test holds keeps what came and renders
// it with libvterm; while a test waits on one end, the other ends of every live session are read
// too, so that no door stops on a full pty or socket, and sessions run side by side.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/vterm_screen.h"
#include "support/vterm_screen_pty.h"  // sameSettings

namespace qz::test {

using SteadyClock = std::chrono::steady_clock;

inline std::int64_t millisSince(SteadyClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
}

// One end the test holds: the caller's end of the line (a socket, or a pty's master) or the
// sysop's console (a pty's master). A pty's slave is kept open to read its settings.
class SessionEnd {
 public:
  // `fd` is this end's own from now on. Standalone ends (no session) read only themselves and
  // may be used from any one thread.
  SessionEnd(int fd, VtermScreen::Charset charset, int rows = 24, int cols = 80);
  ~SessionEnd();
  SessionEnd(const SessionEnd&) = delete;
  SessionEnd& operator=(const SessionEnd&) = delete;

  // Reads until `marker` has arrived after the last marker found.
  ::testing::AssertionResult until(std::string_view marker, int timeoutMs = 10000);
  // Reads until `marker` has arrived as until() does, then until nothing more comes for
  // `quietMs`: the door waits at the prompt that followed it.
  ::testing::AssertionResult settleAfter(std::string_view marker, int quietMs = 100,
                                         int timeoutMs = 10000);
  // Reads until the rendered screen passes `test`.
  ::testing::AssertionResult untilScreen(const std::function<bool(const VtermScreen&)>& test,
                                         const std::string& what, int timeoutMs = 10000);
  // Reads until a row of the rendered screen holds `text`.
  ::testing::AssertionResult untilShown(const std::string& text, int timeoutMs = 10000);
  // Reads until nothing has come for `quietMs`.
  void settle(int quietMs = 60);
  // Reads until the door has closed its side; false after `timeoutMs`.
  bool toEnd(int timeoutMs = 10000);
  // False when the line is gone, or (given `withinMs`) when the other end took not all of the
  // bytes within that many milliseconds.
  bool send(std::string_view bytes, int withinMs = -1);
  // Closes this end (the caller hangs up).
  void hangUp();

  bool shows(const std::string& text) const;
  // Rows `from` to `to` of the rendered screen as text.
  std::vector<std::string> rows(int from, int to) const;
  const VtermScreen& screen() const { return *screen_; }
  const std::string& received() const { return received_; }
  bool ended() const { return ended_; }

  // While set, waits on other ends leave this one unread (a terminal that does not read); its
  // own waits still read it.
  void leaveUnread(bool unread) { unread_ = unread; }

  // A pty's: a new size (the door gets SIGWINCH), rendered afresh from what comes after.
  void resize(int rows, int cols);
  // The slave, kept open, and its settings as they were before the door started.
  void keepSlave(int slave, const termios& before);
  termios settings() const;
  const termios& settingsBefore() const { return before_; }
  void closeSlave();

  // 1: bytes came within `timeoutMs` (here or on another end of a session: any sign that the
  // doors are not quiet); 0: none; -1: this end has closed. A session's end reads the other
  // ends of every live session too.
  int readSome(int timeoutMs);

 private:
  friend class DoorSession;
  // Reads what is there now without waiting; as readSome.
  int take();
  ::testing::AssertionResult failure(const std::string& what, int timeoutMs) const;

  int fd_;
  VtermScreen::Charset charset_;
  std::unique_ptr<VtermScreen> screen_;
  std::string received_;
  std::size_t seen_ = 0;
  bool ended_ = false;
  bool registered_ = false;
  bool unread_ = false;
  int slave_ = -1;
  termios before_{};
};

// How a session starts its door.
struct DoorSpec {
  using Env = std::vector<std::pair<std::string, std::string>>;
  enum class Line {
    Socket,  // a socketpair: the door's end on `socketOn`
    Pty,     // the pty is the caller's line and the door's controlling terminal: no console
    None,    // no line from the session: the test gives one (a connection back, a device)
  };
  std::string dir{};                // the game folder: the door's current directory
  std::vector<std::string> args{};  // the words after the program's name
  Env env{};                        // set in the door's environment
  std::string program = QZ_BINARY;
  std::string name = "qzlotto";  // the program's name as it is given it
  Line line = Line::Socket;
  std::vector<int> socketOn = {0, 1};
  bool stdioOnNull = false;  // standard input/output on /dev/null (else the pty's)
  bool terminal = true;      // a pty as controlling terminal and standard error
  int rows = 25;             // the pty's size
  int cols = 80;
  VtermScreen::Charset ptyCharset = VtermScreen::Charset::Utf8;
  VtermScreen::Charset callerCharset = VtermScreen::Charset::Cp437;
  int callerRows = 24;         // the caller's terminal on a socket
  bool throughAShell = false;  // one process between the session and the door: not its leader
  uid_t uid = 0;               // the account it runs as (0: the test's own)
};

class DoorSession {
 public:
  explicit DoorSession(DoorSpec spec);
  ~DoorSession();  // a door still running is killed
  DoorSession(const DoorSession&) = delete;
  DoorSession& operator=(const DoorSession&) = delete;

  // The caller's end: the socket's, or the pty's under a pty host.
  SessionEnd& caller();
  // The sysop's console.
  SessionEnd& console();
  bool hasCaller() const { return caller_ != nullptr; }
  bool hasConsole() const { return console_ != nullptr; }
  // The caller on an end the test opened (a connection back, a serial device's master).
  void callerOn(int fd, int rows = 24);

  void signal(int sig) const;
  // The wait status once the door has ended, reading every end meanwhile; -1 after `timeoutMs`
  // (the door is killed).
  int wait(int timeoutMs = 15000);
  // The caller's side read to its end, then the exit status (-1 after a signal or a time-out).
  int exitStatus(int timeoutMs = 15000);
  pid_t pid() const { return pid_; }

 private:
  DoorSpec spec_;
  pid_t pid_ = -1;
  bool waited_ = false;
  bool checkedReports_ = false;
  int status_ = -1;
  std::unique_ptr<SessionEnd> caller_;
  std::unique_ptr<SessionEnd> console_;
};

// The exit code of a wait status; -1 after a signal or when none came.
int exitCode(int status);

}  // namespace qz::test
