// The start of a door visit: the operating-system check, the command line, the door
// configuration file and the drop file into the caller record, a clear screen and the caller's
// line opened.
#pragma once

#include <string>

#include "door/command_line.h"

namespace qz {

// The words of the command line the visit was started with.
inline DoorCommandLine StartCommandLine;

// `commandLine`: the program's arguments joined by single blanks. Leaves the door configuration
// file open as file 1 (CloseFile1 closes it). Every path that cannot go on ends the program.
void doorStartUp(const std::string& commandLine);

// Closes the door configuration file that start-up leaves open.
void CloseFile1();

// The kernel's release text ("6.1.0-18-amd64"); tests replace it.
inline std::string (*KernelRelease)() = nullptr;

// The major version of a release text; 0 when it does not start with a number.
int majorVersion(const std::string& release);

}  // namespace qz
