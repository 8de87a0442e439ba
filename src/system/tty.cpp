/*
 * Asks the kernel about terminals: by isatty, by opening /dev/tty and by comparing session ids.
 */
#include "system/tty.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace qz::platform {

bool isTerminal(int fd) {
  return ::isatty(fd) == 1;
}

bool hasControllingTerminal() {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  // The open fails when the session has no terminal.
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool isControllingTerminal(int fd) {
  const pid_t session = ::tcgetsid(fd);
  return session != -1 && session == ::getsid(0);
}

}  // namespace qz::platform
