#include "system/hangup_signal.h"

#include <csignal>

namespace qz::platform {

namespace {

// Process-wide: set by the SIGHUP handler, which reaches nothing but globals; the visit reads it
// at its next safe point.
volatile std::sig_atomic_t hangup = 0;

extern "C" void onHangup(int) {
  hangup = 1;
}

}  // namespace

void installHangupSignal() {
  struct sigaction action {};
  action.sa_handler = onHangup;
  sigemptyset(&action.sa_mask);
  // SA_RESTART keeps other code's blocking calls whole; poll() still wakes with EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGHUP, &action, nullptr);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

bool hangupReceived() {
  return hangup != 0;
}

void pollUnlessHungUp(pollfd* fds, nfds_t count, int millis) {
  sigset_t hup;
  sigset_t before;
  sigemptyset(&hup);
  sigaddset(&hup, SIGHUP);
  // Blocked from the test to the wait, then let in by ppoll itself.
  sigprocmask(SIG_BLOCK, &hup, &before);
  if (hangup == 0) {
    const timespec timeout{millis / 1000, (millis % 1000) * 1000000L};
    ::ppoll(fds, count, &timeout, &before);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace qz::platform
