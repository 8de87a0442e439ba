/*
 * Switches a terminal between its saved settings and raw mode. enterRaw() must succeed first, as
 * it records both settings and the descriptor; until then, and after restore(), the other calls do
 * nothing.
 */
#include "platform/terminal_mode.h"

#include <unistd.h>
#include <cerrno>

namespace qz::platform {

namespace {

void apply(int fd, const termios& settings) {
  // TCSADRAIN waits for pending output, so a signal can interrupt it; only that failure is
  // retried.
  while (::tcsetattr(fd, TCSADRAIN, &settings) != 0 && errno == EINTR) {
  }
}

}  // namespace

bool TerminalMode::enterRaw(int fd) {
  termios current{};
  if (::tcgetattr(fd, &current) != 0) return false;
  saved_ = current;
  raw_ = current;
  raw_.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw_.c_oflag &= ~OPOST;
  raw_.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw_.c_cflag &= ~(CSIZE | PARENB);
  raw_.c_cflag |= CS8;
  // With VMIN and VTIME both 0, read() returns at once, even without input.
  raw_.c_cc[VMIN] = 0;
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
  // TCSANOW does not wait for output to drain.
  if (fd_ >= 0) ::tcsetattr(fd_, TCSANOW, &saved_);
}

}  // namespace qz::platform
