// The pause after a message to the sysop on the local console: long enough to be read, cut short
// by a key.
#pragma once

#include <cstdint>

namespace qz {

struct ScreenVisit;

// Waits up to `millis`, less when the sysop presses a key on the local console (the key is
// taken). Without a console, the whole time.
void waitForSysop(ScreenVisit& v, std::int64_t millis);

}  // namespace qz
