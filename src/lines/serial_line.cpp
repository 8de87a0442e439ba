#include "lines/serial_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <cstdlib>

#include "system/terminal_mode.h"

namespace qz::platform {

namespace {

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
  mode.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | CLOCAL | HUPCL);
  mode.c_cflag |= CREAD | CRTSCTS;
  return ::tcsetattr(fd, TCSANOW, &mode) == 0;
}

}  // namespace

std::string serialDevicePath(int comPort) {
  if (comPort < 1) return {};
  const std::string name = "COM" + std::to_string(comPort);
  if (const char* path = std::getenv(name.c_str()); path != nullptr && *path != '\0') return path;
  return "/dev/ttyS" + std::to_string(comPort - 1);
}

std::string SerialLine::name() const {
  const std::string port = "serial port COM" + std::to_string(comPort_);
  // Once open, the device may have been given the number of a handle that was not open.
  const bool inherited =
      isOpen() ? usingInherited_ : inheritedFd_ >= 0 && ::fcntl(inheritedFd_, F_GETFD) != -1;
  if (inherited) {
    return port + " on descriptor " + std::to_string(inheritedFd_);
  }
  return port + " (" + serialDevicePath(comPort_) + ")";
}

// A descriptor that is not a terminal (a pipe, a socket) is taken as it is.
bool SerialLine::openInherited(int& fd) {
  if (inheritedFd_ < 0 || ::fcntl(inheritedFd_, F_GETFD) == -1) return false;
  if (::isatty(inheritedFd_) && !setLineMode(inheritedFd_)) {
    noteOpenFailure(errno);
    return false;
  }
  fd = inheritedFd_;
  return true;
}

bool SerialLine::openDescriptors(int& inFd, int& outFd) {
  int fd = -1;
  usingInherited_ = openInherited(fd);
  if (!usingInherited_) {
    const std::string path = serialDevicePath(comPort_);
    if (path.empty()) return noteOpenFailure("no such port");
    // O_NONBLOCK: without DCD the open would wait for a carrier.
    UniqueFd opened(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!opened) return noteOpenFailure(errno);
    if (!setLineMode(opened.get())) {
      noteOpenFailure(errno);
      keepDtrOnClose(opened.get());
      return false;
    }
    device_ = std::move(opened);
    fd = device_.get();
  }
  inFd = fd;
  outFd = fd;
  return true;
}

void SerialLine::closeDescriptors(int inFd, int) {
  keepDtrOnClose(inFd);
  device_.reset();  // the host's inherited line is not ours to close
}

bool SerialLine::modemCarrierLost() {
  int bits = 0;
  // Without modem lines (a pty standing in for the port) only the stream tells.
  if (::ioctl(pollFd(), TIOCMGET, &bits) != 0) return false;
  return (bits & TIOCM_CAR) == 0;
}

}  // namespace qz::platform
