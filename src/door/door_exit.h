// The single way out of a door visit: goodbye lines, the drop file written back, a recorded
// run-time error logged, the line given back, exit status 0.
#pragma once

#include <string>

#include "caller/caller_record.h"
#include "door/door_state.h"
#include "system/runtime_error.h"

namespace qz {

struct Visit;

// How the visit ends for the caller: with the goodbye lines first, or without (a lost carrier,
// a time-out, a failed start).
enum class ExitMode { Goodbye, NoGoodbye };

// Ends by throwing ProgramEnd{0}.
[[noreturn]] void doorExit(Visit& v, ExitMode mode);

// A run-time error the visit survives on its way out (its totals not saved): the exit logs it in
// PORTCO.ERR, and it is named on standard error once the terminals are back.
void recordExitFailure(Visit& v, const RuntimeError& error);

// The PORTCO.ERR line (without its line end) for an error at a location, date MM-DD-YYYY and
// time HH:MM:SS.
std::string portcoErrorLine(i16 code, i16 location, const std::string& date,
                            const std::string& time);

}  // namespace qz
