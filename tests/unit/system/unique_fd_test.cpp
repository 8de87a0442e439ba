#include "system/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

namespace qz::platform {
namespace {

bool isOpen(int fd) {
  return ::fcntl(fd, F_GETFD) != -1;
}

TEST(UniqueFd, ClosesOnceWhateverWayItGoes) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  {
    UniqueFd read(fds[0]);
    UniqueFd write(fds[1]);
    UniqueFd moved = std::move(read);
    EXPECT_FALSE(read.valid());
    EXPECT_EQ(moved.get(), fds[0]);
    write = std::move(moved);  // the old write end is closed, the read end now held by `write`
    EXPECT_FALSE(isOpen(fds[1]));
    EXPECT_TRUE(isOpen(fds[0]));
  }
  EXPECT_FALSE(isOpen(fds[0]));

  ASSERT_EQ(::pipe(fds), 0);
  UniqueFd kept(fds[0]);
  const int handedOn = kept.release();
  EXPECT_FALSE(kept.valid());
  EXPECT_TRUE(isOpen(handedOn));
  ::close(handedOn);
  UniqueFd closing(fds[1]);
  EXPECT_TRUE(closing.close());
  EXPECT_FALSE(isOpen(fds[1]));
  EXPECT_TRUE(closing.close());  // nothing held: nothing to report
}

}  // namespace
}  // namespace qz::platform
