// The caller's line of a door visit: which kind start-up opens, opening it, and the periodic
// close-and-reopen of an idle line.
#pragma once

#include <functional>
#include <memory>

#include "caller/caller_record.h"
#include "door/door_state.h"
#include "system/caller_line.h"

namespace qz {

struct Visit;

// First match wins: local, CONNECT=, FD or a drop file's standard input/output, an inherited
// socket, the serial port.
LineKind chooseLineKind(const CallerRecord& caller, const DoorCommandLine& words);

// The kind start-up chose.
LineKind currentLineKind(Visit& v);

// Start-up's last step: opens the line of `kind`, which the visit's machine then owns. A line
// reached through standard input/output reports the driver's answer in fossilSignature and
// says "Fossil driver not initialized!" when there is none; a line that cannot be opened is a
// lost carrier.
void openCallerLine(Visit& v, LineKind kind);

// Closes the line, waits (`whileClosed`: 2 units of Delay, or where closing shows nothing, until
// a key or as long as refreshes in a row take) and opens it again as start-up did; a line that is
// not back, or has no carrier, is a lost carrier.
void refreshCallerLine(Visit& v, const std::function<void()>& whileClosed);

// Gives the line back at the exit (the caller is never hung up); a closed line sends nothing.
void releaseCallerLine(Visit& v);

}  // namespace qz
