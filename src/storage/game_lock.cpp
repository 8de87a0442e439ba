#include "storage/game_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>

#include "storage/files.h"
#include "storage/journal.h"
#include "system/runtime_error.h"

namespace qz::platform {

GameLock::GameLock() {
  const std::string name = resolvePath("qzlotto.lck");
  fd_.reset(::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (!fd_) {
    int err = errno;
    throwFileError(err, "qzlotto.lck");
  }
  while (::flock(fd_.get(), LOCK_EX) != 0) {
    if (errno != EINTR) {
      int err = errno;
      throwFileError(err, "qzlotto.lck");
    }
  }
  recovered_ = recoverJournal();
}

}  // namespace qz::platform
