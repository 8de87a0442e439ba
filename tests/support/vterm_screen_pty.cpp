/*
 * Runs a function in a forked child on its own terminal and gathers what it shows in output_.
 * waitForOutput and wait both read through readSome, so output is collected only while one of them
 * runs. status_ stays -1 until wait has reaped the child, which tells the destructor whether it
 * still has to kill it.
 */
#include "support/vterm_screen_pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace qz::test {

PtyChild::PtyChild(std::function<int()> body, const Env& env) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  ::tcgetattr(slave_, &before_);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::close(master_);
    ::setsid();
    ::ioctl(slave_, TIOCSCTTY, 0);
    ::dup2(slave_, 0);
    ::dup2(slave_, 1);
    ::dup2(slave_, 2);
    // When slave_ is itself 0, 1 or 2, closing it would take away a standard descriptor just set
    // up.
    if (slave_ > 2) ::close(slave_);
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    int code = 99;
    // An exception must not leave this block, or the child would unwind into its copy of the
    // test's stack.
    try {
      code = body();
    } catch (...) {
    }
    ::_exit(code);
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyChild::~PtyChild() {
  if (status_ == -1 && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ::close(master_);
  ::close(slave_);
}

void PtyChild::type(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      // The master is non-blocking: EAGAIN means the terminal takes no more input yet, so the same
      // bytes are tried again.
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtyChild::resize(int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

bool PtyChild::readSome(int timeoutMs) {
  pollfd pfd{master_, POLLIN, 0};
  if (::poll(&pfd, 1, timeoutMs) <= 0) return false;
  char buf[4096];
  ssize_t n = ::read(master_, buf, sizeof buf);
  if (n <= 0) return false;
  output_.append(buf, static_cast<std::size_t>(n));
  return true;
}

bool PtyChild::waitForOutput(std::string_view marker, int timeoutMs) {
  // Searches everything gathered so far, so a marker shown earlier succeeds without reading.
  while (output_.find(marker) == std::string::npos) {
    if (!readSome(timeoutMs)) return false;
  }
  return true;
}

int PtyChild::wait(int timeoutMs) {
  int waited = 0;
  while (status_ == -1) {
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      status_ = status;
      break;
    }
    // Reading here also keeps the child from blocking on a full terminal. Only turns without
    // output count: at 20000, the 401st makes 20050 and ends the wait.
    if (!readSome(50)) waited += 50;
    if (waited > timeoutMs) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      status_ = -2;
      return -1;
    }
  }
  // Picks up what the child wrote just before it ended.
  while (readSome(0)) {
  }
  return status_;
}

void PtyChild::signal(int sig) {
  ::kill(pid_, sig);
}

termios PtyChild::settings() const {
  termios now{};
  ::tcgetattr(slave_, &now);
  return now;
}

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace qz::test
