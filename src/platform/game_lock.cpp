/*
 * Locks qzlotto.lck and settles any interrupted journal before the constructor returns.
 */
#include "platform/game_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>

#include "platform/files.h"
#include "platform/journal.h"
#include "platform/runtime_error.h"

namespace qz::platform {

GameLock::GameLock() {
  const std::string name = resolvePath("qzlotto.lck");
  fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    int err = errno;
    throwFileError(err, "qzlotto.lck");
  }
  // A signal can interrupt the wait; only EINTR is retried.
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      int err = errno;
      ::close(fd_);
      fd_ = -1;
      throwFileError(err, "qzlotto.lck");
    }
  }
  // No destructor runs for a constructor that throws, so the descriptor, and the lock with it,
  // must be given up here.
  try {
    recovered_ = recoverJournal();
  } catch (...) {
    ::close(fd_);
    throw;
  }
}

GameLock::~GameLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace qz::platform
