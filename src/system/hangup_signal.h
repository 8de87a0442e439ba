// The host's hang-up. A host signals a caller who has gone with SIGHUP (and SIGTERM a few seconds
// later). The handler only sets a flag: every line reports it as a lost carrier, and the door's
// next safe point ends the visit properly, so the drop file is still written back.
#pragma once

#include <poll.h>

namespace qz::platform {

// Called once at start-up: SIGHUP sets the hang-up flag, SIGPIPE is ignored (a write to a
// vanished caller then fails with EPIPE instead of killing the door).
void installHangupSignal();

// True once SIGHUP has arrived.
bool hangupReceived();

// poll() on `fds` for up to `millis`, returning at once when SIGHUP has come or comes meanwhile:
// a hang-up arriving just before the wait cannot leave it sleeping its whole length.
void pollUnlessHungUp(pollfd* fds, nfds_t count, int millis);

}  // namespace qz::platform
