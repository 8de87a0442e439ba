// The game directory's lock: an exclusive flock on qzlotto.lck. The nightly run and the reset
// hold it for their whole run; a door visit takes it around each of its writes, so several nodes
// and the nightly run never interleave their changes to the game files. Whoever takes it first
// finishes or undoes what a killed nightly run or reset left in its journal (storage/journal),
// so nobody ever writes to a directory a run left half done.
#pragma once

#include <string>

#include "system/unique_fd.h"

namespace qz::platform {

class GameLock {
 public:
  GameLock();  // blocks until the lock is held; throws RuntimeError when a recovery fails
  GameLock(const GameLock&) = delete;
  GameLock& operator=(const GameLock&) = delete;

  // The line saying what was finished or undone on taking the lock; empty when nothing was.
  const std::string& recovered() const { return recovered_; }

 private:
  UniqueFd fd_;  // closing it releases the lock
  std::string recovered_;
};

}  // namespace qz::platform
