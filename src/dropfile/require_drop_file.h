// The check that a drop file is there before its reader opens it, and the PCBoard reader's own
// report of an unusable PCBOARD.SYS. Both speak to the sysop on the local console only.
#pragma once

#include <string>

#include "caller/caller_record.h"

namespace qz {

// Returns when a file of that path exists (names matched without regard to case). Otherwise
// shows "Error reading System File!!" on the local console, waits up to 3 seconds (a local key
// ends the wait) and reports error 53 at `location` through the error handler, which ends the
// program.
void requireDropFile(const std::string& path, i16 location);

// "Error reading PCBOARD.SYS" on the local console, a wait of up to 4 seconds (a local key ends
// it), then the end of the program.
[[noreturn]] void reportUnreadablePcboardSys();

}  // namespace qz
