// The lines the nightly run and the reset end with on standard error, besides a fault's: what
// taking the lock found of an interrupted run, and the bulletins that could not be written.
#pragma once

#include <string>
#include <vector>

#include "storage/game_lock.h"

namespace qz::game {

// "qzlotto: the nightly run of ... was interrupted: ..." when the lock finished or undid one.
void reportRecovery(const platform::GameLock& lock);

// One line naming the bulletins not written, when there are any. Yields the exit status: 1 when
// a bulletin was not written, else 0.
int reportBulletins(const std::vector<std::string>& notWritten);

}  // namespace qz::game
