#include "system/hangup_signal.h"

#include <csignal>

namespace qz::platform {

namespace {

// Process-wide: set by the signal handlers, which reach nothing but globals; the visit reads them
// at its next safe point.
volatile std::sig_atomic_t hangup = 0;   // SIGHUP came
volatile std::sig_atomic_t stopped = 0;  // SIGTERM or SIGINT came
volatile std::sig_atomic_t hangupEndsVisit = 1;

constexpr int kEndingSignals[] = {SIGHUP, SIGTERM, SIGINT};

extern "C" void onEndingSignal(int sig) {
  if (sig == SIGHUP) {
    hangup = 1;
  } else {
    stopped = 1;
  }
}

}  // namespace

void installHangupSignal() {
  struct sigaction action {};
  action.sa_handler = onEndingSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART keeps other code's blocking calls whole; poll() still wakes with EINTR.
  action.sa_flags = SA_RESTART;
  for (int sig : kEndingSignals) sigaction(sig, &action, nullptr);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

void hangupIsCallers(bool callers) {
  hangupEndsVisit = callers ? 1 : 0;
}

bool hangupReceived() {
  return stopped != 0 || (hangup != 0 && hangupEndsVisit != 0);
}

void pollUnlessHungUp(pollfd* fds, nfds_t count, int millis) {
  sigset_t ending;
  sigset_t before;
  sigemptyset(&ending);
  for (int sig : kEndingSignals) sigaddset(&ending, sig);
  // Blocked from the test to the wait, then let in by ppoll itself.
  sigprocmask(SIG_BLOCK, &ending, &before);
  if (!hangupReceived()) {
    const timespec timeout{millis / 1000, (millis % 1000) * 1000000L};
    ::ppoll(fds, count, &timeout, &before);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace qz::platform
