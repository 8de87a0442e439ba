// A door visit on the real machine: the clock, the sysop's console, the shell and the caller's
// line that start-up chooses, the signals, and the terminals given back on every way out.
#pragma once

#include <functional>
#include <string>

#include "door/command_line.h"
#include "terminal/platform.h"

namespace qz {

struct Visit;

// The real machine of a door visit: the system clock, the sysop's console (none on the caller's
// own terminal), the shell, and no line until start-up opens one.
platform::Machine doorMachine(const DoorCommandLine& words);

// Sets `v` up on its machine, runs `visit` (which calls doorStartUp and the game) and returns the
// exit status: ProgramEnd's code; 1 after a RuntimeError that reached here ("qzlotto: <describe()>"
// on stderr). SIGTERM, SIGINT and a SIGHUP that is the caller's become carrier loss at the next
// safe point, SIGPIPE is ignored, and SIGQUIT ends the program with the terminals restored.
int runDoor(Visit& v, const std::function<void()>& visit);

}  // namespace qz
