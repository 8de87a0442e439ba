// The caller's line of a door visit: which kind start-up opens, opening it, and the periodic
// close-and-reopen of an idle line.
#pragma once

#include <functional>
#include <memory>

#include "caller/caller_record.h"
#include "door/door_state.h"
#include "platform/caller_line.h"

namespace qz {

// First match wins: local, CONNECT=, FD or a drop file's standard input/output, an inherited
// socket, the serial port.
LineKind chooseLineKind(const CallerRecord& caller, const DoorCommandLine& words);

// The kind start-up chose.
LineKind currentLineKind();

// Start-up's last step: opens the line of `kind` and installs it in the platform. A line
// reached through standard input/output reports the driver's answer in fossilSignature and
// says "Fossil driver not initialized!" when there is none; any other line that cannot be
// opened is a lost carrier.
void openCallerLine(LineKind kind);

// Closes the line, waits (`whileClosed`: 2 units of Delay, or as long as refreshes in a row
// take) and opens it again as start-up did; a line that is not back, or has no carrier, is a
// lost carrier.
void refreshCallerLine(const std::function<void()>& whileClosed);

// Gives the line back at the exit (the caller is never hung up) and forgets it.
void releaseCallerLine();

}  // namespace qz
