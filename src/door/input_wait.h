// The sleep between two passes of the input loop: the door never busy-waits.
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

}  // namespace qz
