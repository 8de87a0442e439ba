/*
 * Opens a serial port as a raw line with flow control and watches its carrier. openDescriptors()
 * turns the port number into a device path and hands out one descriptor for both directions, so
 * closeDescriptors() closes just the first.
 */
#include "platform/serial_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <cstdlib>

#include "platform/terminal_mode.h"

namespace qz::platform {

namespace {

// With HUPCL set, the last close would drop DTR, which usually makes a modem hang up.
void keepDtrOnClose(int fd) {
  termios mode{};
  if (::tcgetattr(fd, &mode) != 0 || (mode.c_cflag & HUPCL) == 0) return;
  mode.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  ::tcsetattr(fd, TCSANOW, &mode);
}

bool setLineMode(int fd) {
  termios mode{};
  if (::tcgetattr(fd, &mode) != 0) return false;
  makeRawMode(mode);
  mode.c_iflag |= IXON | IXOFF;
  // Clearing CLOCAL makes the driver heed the modem's carrier signal.
  mode.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | CLOCAL | HUPCL);
  mode.c_cflag |= CREAD | CRTSCTS;
  return ::tcsetattr(fd, TCSANOW, &mode) == 0;
}

}  // namespace

std::string serialDevicePath(int comPort) {
  if (comPort < 1) return {};
  const std::string name = "COM" + std::to_string(comPort);
  // An environment variable such as COM2 overrides the device; without it, port 2 becomes
  // /dev/ttyS1.
  if (const char* path = std::getenv(name.c_str()); path != nullptr && *path != '\0') return path;
  return "/dev/ttyS" + std::to_string(comPort - 1);
}

bool SerialLine::openDescriptors(int& inFd, int& outFd) {
  const std::string path = serialDevicePath(comPort_);
  if (path.empty()) return false;
  // O_NONBLOCK: without DCD the open would wait for a carrier.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  if (!setLineMode(fd)) {
    // setLineMode() failed, so HUPCL may still be set.
    keepDtrOnClose(fd);
    ::close(fd);
    return false;
  }
  inFd = fd;
  outFd = fd;
  return true;
}

void SerialLine::closeDescriptors(int inFd, int) {
  keepDtrOnClose(inFd);
  ::close(inFd);
}

bool SerialLine::modemCarrierLost() {
  int bits = 0;
  // Without modem lines (a pty standing in for the port) only the stream tells.
  if (::ioctl(pollFd(), TIOCMGET, &bits) != 0) return false;
  return (bits & TIOCM_CAR) == 0;
}

}  // namespace qz::platform
