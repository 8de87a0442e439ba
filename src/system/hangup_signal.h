// The host's hang-up. A host signals a caller who has gone with SIGHUP (and SIGTERM a few seconds
// later); SIGTERM and SIGINT also come when a node is stopped or the BBS shuts down. The handler
// only sets a flag: every line reports it as a lost carrier, and the door's next safe point ends
// the visit properly, so the drop file is still written back.
#pragma once

#include <poll.h>

namespace qz::platform {

// Called once at start-up: SIGHUP, SIGTERM and SIGINT set their flags, SIGPIPE is ignored (a
// write to a vanished caller then fails with EPIPE instead of killing the door).
void installHangupSignal();

// Whether a SIGHUP is the caller's hang-up. It is, unless the door's terminal is only the
// sysop's console: closing that terminal loses the console, not the caller. Until told
// otherwise it is.
void hangupIsCallers(bool callers);

// True once the visit has been told to end: SIGTERM or SIGINT, or a SIGHUP that is the caller's.
bool hangupReceived();

// poll() on `fds` for up to `millis`, returning at once when the visit has been told to end or
// is told meanwhile: a signal arriving just before the wait cannot leave it sleeping its whole
// length.
void pollUnlessHungUp(pollfd* fds, nfds_t count, int millis);

}  // namespace qz::platform
