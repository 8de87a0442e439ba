/*
 * Puts a terminal into raw mode and back with tcsetattr, from two copies enterRaw takes: the
 * settings it found and their raw form. The descriptor doubles as the state: while it is -1, the
 * later calls do nothing.
 */
#include "system/terminal_mode.h"

#include <unistd.h>
#include <cerrno>

namespace qz::platform {

namespace {

void apply(int fd, const termios& settings) {
  // TCSADRAIN lets output already written leave under the old settings first; a signal during that
  // wait only starts it again.
  while (::tcsetattr(fd, TCSADRAIN, &settings) != 0 && errno == EINTR) {
  }
}

}  // namespace

void makeRawMode(termios& mode) {
  mode.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                         IXON | IXOFF | IXANY);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  mode.c_cflag |= CS8;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
}

bool TerminalMode::enterRaw(int fd) {
  termios current{};
  if (::tcgetattr(fd, &current) != 0) return false;
  saved_ = current;
  raw_ = current;
  makeRawMode(raw_);
  raw_.c_cc[VMIN] = 0;  // the console's keyboard is read without waiting
  raw_.c_cc[VTIME] = 0;
  fd_ = fd;
  apply(fd_, raw_);
  return true;
}

void TerminalMode::reenterRaw() {
  if (fd_ >= 0) apply(fd_, raw_);
}

void TerminalMode::leaveRaw() {
  if (fd_ >= 0) apply(fd_, saved_);
}

void TerminalMode::restore() {
  if (fd_ < 0) return;
  apply(fd_, saved_);
  fd_ = -1;
}

void TerminalMode::restoreFromSignal() const noexcept {
  // TCSANOW does not wait for pending output, which could hold up the handler.
  if (fd_ >= 0) ::tcsetattr(fd_, TCSANOW, &saved_);
}

}  // namespace qz::platform
