#include "storage/game_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "storage/files.h"
#include "storage/journal.h"
#include "system/runtime_error.h"

namespace qz::platform {

GameLock::GameLock() {
  const std::string name = resolvePath("qzlotto.lck");
  // Neither through a link (a game directory others may write to could hold one to any file) nor
  // anything but a regular file, and without blocking on a FIFO before the lock is waited on.
  fd_.reset(::open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
  if (!fd_) {
    int err = errno;
    throwFileError(err, "qzlotto.lck");
  }
  struct stat st {};
  if (::fstat(fd_.get(), &st) != 0) {
    int err = errno;
    throwFileError(err, "qzlotto.lck");
  }
  if (!S_ISREG(st.st_mode)) throwNotRegularFile("qzlotto.lck");
  while (::flock(fd_.get(), LOCK_EX) != 0) {
    if (errno != EINTR) {
      int err = errno;
      throwFileError(err, "qzlotto.lck");
    }
  }
  recovered_ = recoverJournal();
}

}  // namespace qz::platform
