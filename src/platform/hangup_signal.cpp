#include "platform/hangup_signal.h"

#include <csignal>

namespace qz::platform {

namespace {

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

}  // namespace qz::platform
