#include "system/standard_descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace qz::platform {
namespace {

// With some of 0, 1 and 2 closed, the next files opened would take their numbers: they get
// /dev/null first, and are remembered as closed.
TEST(StandardDescriptors, ClosedOnesHoldDevNullAndAreRemembered) {
  const std::vector<std::vector<int>> cases = {{0}, {1}, {2}, {0, 1}, {0, 2}, {0, 1, 2}};
  for (const auto& closed : cases) {
    auto child = [&] {
      for (int fd : closed) ::close(fd);
      fillClosedStandardDescriptors();
      const int next = ::open("/dev/zero", O_RDONLY);
      bool right = next > 2;
      for (int fd = 0; fd <= 2; ++fd) {
        const bool wasClosed = std::find(closed.begin(), closed.end(), fd) != closed.end();
        right = right && ::fcntl(fd, F_GETFD) != -1 && closedAtStart(fd) == wasClosed;
      }
      std::_Exit(right && !closedAtStart(3) && !closedAtStart(-1) ? 0 : 1);
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "") << closed.size() << " closed";
  }
}

}  // namespace
}  // namespace qz::platform
