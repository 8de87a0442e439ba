// The framework's error handler: the big "ERROR!" banner on the local console, one line in
// PORTCO.ERR, and the end of the program (no drop file written, the caller's line untouched).
#pragma once

#include <cstdint>

namespace qz {

struct ScreenVisit;

// Reports the error and ends the program by throwing ProgramEnd; never returns.
[[noreturn]] void ErrorHandler(ScreenVisit& v, std::int16_t location, std::int16_t code);

}  // namespace qz
