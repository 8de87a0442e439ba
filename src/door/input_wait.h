// The sleep between two passes of the input loop: the door never busy-waits.
#pragma once

namespace qz {

// Sleeps in poll() until the caller's line or the local keyboard has input, or the clock
// reaches its next whole second. Without descriptors to watch (a fake platform, no console) it
// sleeps through the clock.
void waitForInput();

}  // namespace qz
