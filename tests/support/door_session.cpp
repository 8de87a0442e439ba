/*
 * Starts a door as a child process on a pty, a socket or both, then plays its caller and its sysop
 * from the parent. The DoorSession constructor opens the descriptors, forks, and wraps the
 * parent's sides in SessionEnd objects that go on one shared list. Waiting comes down to
 * readSome(), which polls an end together with the listed ones, and take(), which adds what came
 * to both the raw record and the rendered screen. wait() goes on reading until the child is
 * reaped, then drains what is left and looks for sanitizer reports.
 */
#include "support/door_session.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <stdexcept>

#include "support/sanitizer_report.h"

extern char** environ;

namespace qz::test {
namespace {

// The ends of every live session, read whenever a test waits on any of them (the tests' main
// thread only).
std::vector<SessionEnd*>& liveEnds() {
  static std::vector<SessionEnd*> ends;
  return ends;
}

// What came, for a failure message: its last bytes, control bytes escaped.
std::string shown(const std::string& bytes) {
  constexpr std::size_t kTail = 600;
  std::string out = bytes.size() > kTail ? "..." : "";
  for (const char c :
       std::string_view(bytes).substr(bytes.size() > kTail ? bytes.size() - kTail : 0)) {
    // Where plain char is signed, bytes from 0x80 up are negative and would pass the u < 0x20
    // test; as unsigned they go out unchanged.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n\n";
    } else if (u < 0x20 || u == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

// Keeps the descriptor out of doors started later: a copy left in another door would hold this
// line open after its own door has gone.
void cloexec(int fd) {
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

}  // namespace

// Non-blocking, because take() must return when nothing is there and send() must get EAGAIN from a
// full line so that it can read meanwhile.
SessionEnd::SessionEnd(int fd, VtermScreen::Charset charset, int rows, int cols)
    : fd_(fd), charset_(charset), screen_(std::make_unique<VtermScreen>(charset, rows, cols)) {
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  cloexec(fd_);
}

SessionEnd::~SessionEnd() {
  hangUp();
  closeSlave();
  // The list holds plain pointers, so a registered end has to leave it before its memory goes.
  if (registered_) {
    auto& ends = liveEnds();
    ends.erase(std::remove(ends.begin(), ends.end(), this), ends.end());
  }
}

int SessionEnd::take() {
  if (fd_ < 0 || ended_) return -1;
  char buf[8192];
  const ssize_t n = ::read(fd_, buf, sizeof buf);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
  if (n <= 0) {  // end of file, or EIO from a pty whose door has gone
    ended_ = true;
    return -1;
  }
  received_.append(buf, static_cast<std::size_t>(n));
  screen_->feed(std::string_view(buf, static_cast<std::size_t>(n)));
  return 1;
}

int SessionEnd::readSome(int timeoutMs) {
  if (fd_ < 0 || ended_) return -1;
  // This end comes first whatever its unread_ flag says; the flag only keeps it out of other ends'
  // waits.
  std::vector<SessionEnd*> ends{this};
  if (registered_) {
    for (SessionEnd* other : liveEnds()) {
      if (other != this && other->fd_ >= 0 && !other->ended_ && !other->unread_) {
        ends.push_back(other);
      }
    }
  }
  std::vector<pollfd> fds;
  for (SessionEnd* end : ends) fds.push_back({end->fd_, POLLIN, 0});
  if (::poll(fds.data(), fds.size(), timeoutMs) <= 0) return 0;
  int came = 0;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    // A hang-up sets revents without POLLIN, so any event leads to take(), which is where ended_
    // gets set.
    if (fds[i].revents != 0 && ends[i]->take() > 0) came = 1;
  }
  // The close of this end outranks bytes from another: callers loop on the result and would
  // otherwise not learn that their own line is finished.
  return ended_ ? -1 : came;
}

::testing::AssertionResult SessionEnd::failure(const std::string& what, int timeoutMs) const {
  return ::testing::AssertionFailure()
         << "no " << what << (ended_ ? " before the end closed" : " within ")
         << (ended_ ? "" : std::to_string(timeoutMs) + " ms") << "; what came:\n"
         << shown(received_);
}

::testing::AssertionResult SessionEnd::until(std::string_view marker, int timeoutMs) {
  const auto start = SteadyClock::now();
  for (;;) {
    // The search covers all that was received since seen_, so a marker split over two reads is
    // still found. With "Name? Name? " received, the first until("Name?") sets seen_ to 5 and the
    // second finds the marker at 6 and sets it to 11.
    if (const std::size_t at = received_.find(marker, seen_); at != std::string::npos) {
      seen_ = at + marker.size();
      // What the door wrote with it: a screen drawn in several writes is there whole.
      for (const auto found = SteadyClock::now(); millisSince(found) < 100 && readSome(10) > 0;) {
      }
      return ::testing::AssertionSuccess();
    }
    // Tested after the search, so a marker that came with the last bytes before the close still
    // counts. A failure leaves seen_ where it was.
    if (ended_ || fd_ < 0 || millisSince(start) > timeoutMs) {
      return failure("\"" + shown(std::string(marker)) + "\"", timeoutMs);
    }
    readSome(20);
  }
}

::testing::AssertionResult SessionEnd::settleAfter(std::string_view marker, int quietMs,
                                                   int timeoutMs) {
  ::testing::AssertionResult found = until(marker, timeoutMs);
  if (found) settle(quietMs);
  return found;
}

::testing::AssertionResult SessionEnd::untilScreen(
    const std::function<bool(const VtermScreen&)>& test, const std::string& what, int timeoutMs) {
  const auto start = SteadyClock::now();
  for (;;) {
    if (test(*screen_)) return ::testing::AssertionSuccess();
    if (ended_ || fd_ < 0 || millisSince(start) > timeoutMs) {
      ::testing::AssertionResult failed = failure(what, timeoutMs);
      failed << "\nthe screen:";
      for (const std::string& row : rows(1, screen_->rows())) failed << "\n|" << row;
      return failed;
    }
    readSome(20);
  }
}

::testing::AssertionResult SessionEnd::untilShown(const std::string& text, int timeoutMs) {
  return untilScreen([&](const VtermScreen&) { return shows(text); }, "\"" + text + "\" shown",
                     timeoutMs);
}

void SessionEnd::settle(int quietMs) {
  // Bytes on any end polled here start the quiet time again, so a busy door in another session
  // prolongs this wait.
  while (readSome(quietMs) > 0) {
  }
}

bool SessionEnd::toEnd(int timeoutMs) {
  const auto start = SteadyClock::now();
  // Both 0 and 1 mean the line is still up; only -1 ends the loop, and an end already hung up
  // gives it at once.
  while (readSome(50) >= 0) {
    if (millisSince(start) > timeoutMs) return false;
  }
  return true;
}

bool SessionEnd::send(std::string_view bytes, int withinMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(withinMs);
  while (!bytes.empty()) {
    if (fd_ < 0) return false;
    // A negative withinMs means no limit; the deadline computed above is then already past and
    // must not be looked at.
    if (withinMs >= 0 && std::chrono::steady_clock::now() > deadline) return false;
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      // A write may take only part of the bytes; the rest goes out on the next turn.
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      readSome(10);  // the door may wait to write before it reads
    } else if (n < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

void SessionEnd::hangUp() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool SessionEnd::shows(const std::string& text) const {
  for (int row = 1; row <= screen_->rows(); ++row) {
    // Each row is searched alone, so text that wraps onto the next row is not found.
    if (screen_->text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

std::vector<std::string> SessionEnd::rows(int from, int to) const {
  std::vector<std::string> out;
  for (int row = from; row <= to; ++row) out.push_back(screen_->text(row));
  return out;
}

void SessionEnd::resize(int rows, int cols) {
  // Output drawn for the old size must reach the old screen before that is replaced. The raw
  // record and seen_ carry on through the change.
  settle(200);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ::ioctl(fd_, TIOCSWINSZ, &size);
  screen_ = std::make_unique<VtermScreen>(charset_, rows, cols);
}

void SessionEnd::keepSlave(int slave, const termios& before) {
  slave_ = slave;
  cloexec(slave_);
  before_ = before;
}

termios SessionEnd::settings() const {
  // Stays all zero if the slave has been closed, since tcgetattr() then fails.
  termios now{};
  ::tcgetattr(slave_, &now);
  return now;
}

void SessionEnd::closeSlave() {
  // While this copy is open the master reports no end, even after the door has exited; closing it
  // lets a read there return EIO.
  if (slave_ >= 0) ::close(slave_);
  slave_ = -1;
}

DoorSession::DoorSession(DoorSpec spec) : spec_(std::move(spec)) {
  // Everything the child needs, made before it exists: it calls nothing but system calls.
  std::vector<std::string> argv{spec_.name};
  argv.insert(argv.end(), spec_.args.begin(), spec_.args.end());
  std::vector<std::string> env;
  for (const auto& [name, value] : spec_.env) env.push_back(name + "=" + value);
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const auto sameName = [&](const auto& own) {
      // The spec's value wins: with TERM=ansi in the spec, an inherited TERM=xterm is left out
      // instead of appearing twice.
      return own.first == entry.substr(0, entry.find('='));
    };
    if (std::none_of(spec_.env.begin(), spec_.env.end(), sameName)) env.emplace_back(entry);
  }
  // Pointers are taken only once the strings are all in place, as a growing vector moves them and
  // would leave earlier pointers stale.
  std::vector<char*> argvPtrs;
  for (auto& a : argv) argvPtrs.push_back(a.data());
  argvPtrs.push_back(nullptr);
  std::vector<char*> envPtrs;
  for (auto& e : env) envPtrs.push_back(e.data());
  envPtrs.push_back(nullptr);

  int master = -1;
  int slave = -1;
  termios before{};
  if (spec_.terminal) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(spec_.rows);
    size.ws_col = static_cast<unsigned short>(spec_.cols);
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
      throw std::runtime_error("openpty failed");
    }
    cloexec(master);
    cloexec(slave);
    ::tcgetattr(slave, &before);  // before the door can change them
  } else if (spec_.line == DoorSpec::Line::Pty) {
    throw std::runtime_error("a pty host needs the terminal");
  }
  int sv[2] = {-1, -1};
  if (spec_.line == DoorSpec::Line::Socket &&
      ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    throw std::runtime_error("socketpair failed");
  }
  const int doorEnd = sv[1];
  const std::vector<int> socketOn =
      spec_.line == DoorSpec::Line::Socket ? spec_.socketOn : std::vector<int>{};
  const char* dir = spec_.dir.c_str();
  const uid_t uid = spec_.uid;
  const bool throughAShell = spec_.throughAShell;
  const bool stdioOnNull = spec_.stdioOnNull;
  const char* program = spec_.program.c_str();

  const int ourEnd = sv[0];
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::setsid();
    const int null = ::open("/dev/null", O_RDWR);
    // TIOCSCTTY needs a session leader without a terminal, which setsid() has just made of the
    // child. Standard error stays on the pty when 0 and 1 are redirected below.
    if (slave >= 0) {
      ::ioctl(slave, TIOCSCTTY, 0);
      for (int fd = 0; fd <= 2; ++fd) ::dup2(slave, fd);
    } else {
      for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
    }
    if (stdioOnNull) {
      ::dup2(null, 0);
      ::dup2(null, 1);
    }
    // The door's end away from every number it goes to, and nothing else of the test's left
    // open (a process between keeps what exec would close).
    const int line = doorEnd >= 0 ? ::fcntl(doorEnd, F_DUPFD, 100) : -1;
    // Numbers 0 to 2 are spared because they already hold the standard descriptors set up above.
    for (int fd : {doorEnd, ourEnd, master, slave}) {
      if (fd > 2) ::close(fd);
    }
    // dup2() copies do not carry close-on-exec, so these stay open in the door.
    for (int fd : socketOn) ::dup2(line, fd);
    if (line >= 0) ::close(line);
    // If /dev/null was opened as 7 and socketOn holds 7, that number is now the door's line and
    // has to stay open.
    if (null > 2 && std::find(socketOn.begin(), socketOn.end(), null) == socketOn.end()) {
      ::close(null);
    }
    if (::chdir(dir) != 0) ::_exit(98);
    // Groups go first and the user last, since after setuid() the process may no longer change its
    // groups. The folder was entered before this, with the test's own rights.
    if (uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)) {
      ::_exit(96);
    }
    // The process between stays session leader and is the one pid_ names. It hands on the door's
    // exit code, or 95 if a signal ended the door.
    if (throughAShell) {
      const pid_t door = ::fork();
      if (door == 0) {
        ::execve(program, argvPtrs.data(), envPtrs.data());
        ::_exit(97);
      }
      int status = 0;
      ::waitpid(door, &status, 0);
      ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 95);
    }
    ::execve(program, argvPtrs.data(), envPtrs.data());
    ::_exit(97);
  }
  // With the parent's copy gone, the caller's end sees end of file once the door closes its own.
  if (doorEnd >= 0) ::close(doorEnd);
  if (spec_.line == DoorSpec::Line::Pty) {
    caller_ = std::make_unique<SessionEnd>(master, spec_.callerCharset, spec_.rows, spec_.cols);
    caller_->keepSlave(slave, before);
  } else if (master >= 0) {
    console_ = std::make_unique<SessionEnd>(master, spec_.ptyCharset, spec_.rows, spec_.cols);
    console_->keepSlave(slave, before);
  }
  if (sv[0] >= 0) callerOn(sv[0], spec_.callerRows);
  for (SessionEnd* end : {caller_.get(), console_.get()}) {
    // callerOn() has registered a socket's end already; a second entry would have it polled twice.
    if (end == nullptr || end->registered_) continue;
    end->registered_ = true;
    liveEnds().push_back(end);
  }
}

DoorSession::~DoorSession() {
  // Runs before the members are destroyed, so the door is dead and reaped before its lines close.
  if (pid_ > 0 && !waited_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

SessionEnd& DoorSession::caller() {
  if (!caller_) throw std::logic_error("this session has no caller's end");
  return *caller_;
}

SessionEnd& DoorSession::console() {
  if (!console_) throw std::logic_error("this session has no console");
  return *console_;
}

void DoorSession::callerOn(int fd, int rows) {
  caller_ = std::make_unique<SessionEnd>(fd, spec_.callerCharset, rows, 80);
  caller_->registered_ = true;
  liveEnds().push_back(caller_.get());
}

void DoorSession::signal(int sig) const {
  // Once reaped, the number may belong to another process, so nothing is sent to it.
  if (pid_ > 0 && !waited_) ::kill(pid_, sig);
}

int DoorSession::wait(int timeoutMs) {
  const auto start = SteadyClock::now();
  while (!waited_) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      waited_ = true;
      status_ = status;
      break;
    }
    if (millisSince(start) > timeoutMs) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      waited_ = true;
      status_ = -1;
      break;
    }
    SessionEnd* end = console_ ? console_.get() : caller_.get();
    // An end that has closed returns at once; the sleep keeps this loop from spinning until the
    // child is reaped.
    if (end == nullptr || end->readSome(20) < 0) ::usleep(2000);
  }
  // What the door wrote before it ended.
  for (SessionEnd* end : {caller_.get(), console_.get()}) {
    while (end != nullptr && end->take() > 0) {
    }
  }
  // Its standard error is one of the terminals: a sanitizer's report there fails the test.
  if (!checkedReports_) {
    // Later calls return the stored status and do not report the same finding again.
    checkedReports_ = true;
    for (SessionEnd* end : {caller_.get(), console_.get()}) {
      if (end != nullptr) {
        EXPECT_TRUE(noSanitizerReport(end->received()));
      }
    }
  }
  return status_;
}

int DoorSession::exitStatus(int timeoutMs) {
  // Under a pty host the session itself holds the slave open, so the master would show no end and
  // toEnd() would use up its whole time.
  if (caller_ && spec_.line != DoorSpec::Line::Pty) caller_->toEnd(timeoutMs);
  return exitCode(wait(timeoutMs));
}

int exitCode(int status) {
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qz::test
