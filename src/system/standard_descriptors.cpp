#include "system/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

namespace qz::platform {

namespace {

constexpr int kStandardDescriptors = 3;

// Process-wide: what the program found at its start, before any object of its own existed.
bool closed[kStandardDescriptors] = {false, false, false};

}  // namespace

void fillClosedStandardDescriptors() {
  for (int fd = 0; fd < kStandardDescriptors; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) continue;
    closed[fd] = true;
    // The lowest free number: this one, as the ones below it are open by now.
    const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null != fd && null >= 0) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

bool closedAtStart(int fd) {
  return fd >= 0 && fd < kStandardDescriptors && closed[fd];
}

}  // namespace qz::platform
