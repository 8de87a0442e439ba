// The lines the nightly run and the reset end with on standard error: what taking the lock found
// of an interrupted run, the bulletins that could not be written, a journal folder left behind,
// and a fault's line on the local screen (main writes it on standard error).
#pragma once

#include <string>
#include <vector>

#include "game/plain_console.h"
#include "storage/game_lock.h"
#include "system/runtime_error.h"

namespace qz::game {

// "qzlotto: the nightly run of ... was interrupted: ..." when the lock finished or undid one.
void reportRecovery(const platform::GameLock& lock);

// One line naming the bulletins not written, when there are any. Yields the exit status: 1 when
// a bulletin was not written, else 0.
int reportBulletins(const std::vector<std::string>& notWritten);

// Before the game lock is taken (which makes qzlotto.lck): the current directory must hold a
// game, its sysop.cfg. RuntimeError naming the folder otherwise.
void requireGameDirectory();

// A line on standard error, and on the local screen unless that is where standard error goes.
void sayOnBoth(PlainConsole& screen, const std::string& line);

// The fault that stops the run, on the local screen; main writes its line on standard error.
void showFault(PlainConsole& screen, const RuntimeError& error);

// The journal's folder a complete run could not remove, when there is one: a line saying that
// the next run removes it.
void reportLeftOver(PlainConsole& screen, const std::string& leftOver);

}  // namespace qz::game
