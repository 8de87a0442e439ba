// The door's sleeps: between two passes of the input loop, and the waits that are not an
// input's, which answer the console's watchers while they last. The door never busy-waits.
#pragma once

#include <poll.h>

#include <cstdint>
#include <vector>

namespace qz {

struct Visit;

// What a wait of the door wakes on: `lineFd` (when not -1), the local keyboard, and the watch
// socket with every watcher (its keys, a new watcher, room to write).
std::vector<pollfd> wakeFds(Visit& v, int lineFd);

// Sleeps in poll() until the caller's line, the local keyboard or a watcher has input (or a
// watcher connects), or the clock reaches the start of the `seconds`th second from now, when
// something is due. Without descriptors to watch (a fake platform, no console and no watchers)
// nothing would say that input came, so it sleeps only to the clock's next whole second.
// `withinMillis`, when not -1, ends the wait sooner, after that many of the clock's milliseconds:
// a key sequence of the caller waits to be decided.
void waitForInput(Visit& v, int seconds, std::int64_t withinMillis = -1);

// What a wait that is not an input's gives way to.
enum class WakeOn {
  Nothing,  // it lasts its whole length (a Delay)
  Keys,     // a key of either side ends it: input on `lineFd`, the local keyboard, a watcher's
            // key, or SIGHUP
};

// Sleeps until the visit's monotonic clock reaches `untilMillis`, answering the console's watchers
// all the while: status requests (qzlotto WHO), watchers attaching, room to write, and their keys
// taken in for the next input. True when it ended early for a key (WakeOn::Keys).
bool sleepAnsweringConsole(Visit& v, std::int64_t untilMillis, WakeOn wake, int lineFd = -1);

}  // namespace qz
