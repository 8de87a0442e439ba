#include "system/tty.h"

#include <unistd.h>

namespace qz::platform {

bool isTerminal(int fd) {
  return ::isatty(fd) == 1;
}

}  // namespace qz::platform
