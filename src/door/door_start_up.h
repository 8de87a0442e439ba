// The start of a door visit: the operating-system check, the command line, the door
// configuration file and the drop file into the caller record, a clear screen and the caller's
// line opened.
#pragma once

#include <string>

#include "door/command_line.h"
#include "system/runtime_error.h"

namespace qz {

struct Visit;

// `words`: the program's command line. Leaves the door configuration file open as file 1
// (CloseFile1 closes it). Every path that cannot go on ends the program.
void doorStartUp(Visit& v, const DoorCommandLine& words);
// The same for a command line given as one text (parseDoorCommandLine).
void doorStartUp(Visit& v, const std::string& commandLine);

// Closes the door configuration file that start-up leaves open.
void CloseFile1(Visit& v);

// Keeps one line for standard error about a failure of start-up or of the exit: the file or
// device, a colon and the reason ("drop file /bbs/node1/DOOR.SYS: not found").
void noteFailure(Visit& v, const std::string& line);

// That line for a run-time error of start-up or the exit (`step`, when it names no file).
std::string failureLine(Visit& v, const RuntimeError& error, const char* step);

// The major version of a release text; 0 when it does not start with a number.
int majorVersion(const std::string& release);

}  // namespace qz
