// The game directory's lock: an exclusive flock on qzlotto.lck. The nightly run and the reset
// hold it for their whole run; a door visit takes it around each of its writes, so several nodes
// and the nightly run never interleave their changes to the game files.
#pragma once

#include <string>

namespace qz::platform {

class GameLock {
 public:
  explicit GameLock(const std::string& dir = ".");  // blocks until the lock is held
  ~GameLock();
  GameLock(const GameLock&) = delete;
  GameLock& operator=(const GameLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace qz::platform
