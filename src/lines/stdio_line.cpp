#include "lines/stdio_line.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>

#include "system/standard_descriptors.h"
#include "system/terminal_mode.h"

namespace qz::platform {

namespace {

// What restoreStdioLine() puts back; plain data, so a signal handler may read it.
struct Saved {
  int inFd = -1;
  int outFd = -1;
  int inFlags = -1;   // -1: left alone
  int outFlags = -1;  // -1: left alone
  bool hasMode = false;
  termios mode{};
};

// Process-wide: the terminal-restoring signal handler reads them, and it reaches nothing but
// globals.
Saved saved;
volatile std::sig_atomic_t armed = 0;

// Sockets are read and written with MSG_DONTWAIT; only other descriptors need O_NONBLOCK.
int flagsToRestore(int fd) {
  return isSocketDescriptor(fd) ? -1 : ::fcntl(fd, F_GETFL);
}

void setNonBlocking(int fd, int flags) {
  if (flags != -1) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

}  // namespace

bool StdioLine::openDescriptors(int& inFd, int& outFd) {
  for (int fd : {in_, out_}) {
    // One the program found closed holds /dev/null now, not the caller.
    if (::fcntl(fd, F_GETFD) == -1 || closedAtStart(fd)) {
      return noteOpenFailure("descriptor " + std::to_string(fd) + " not open");
    }
  }
  restoreStdioLine();
  saved = Saved{};
  saved.inFd = in_;
  saved.outFd = out_;
  // Both first: the two descriptors often share one set of file flags.
  saved.inFlags = flagsToRestore(in_);
  saved.outFlags = flagsToRestore(out_);
  setNonBlocking(in_, saved.inFlags);
  setNonBlocking(out_, saved.outFlags);
  if (::isatty(in_) && ::tcgetattr(in_, &saved.mode) == 0) {
    saved.hasMode = true;
    termios raw = saved.mode;
    makeRawMode(raw);
    ::tcsetattr(in_, TCSANOW, &raw);
  }
  armed = 1;
  static const bool atExit = std::atexit([] { restoreStdioLine(); }) == 0;
  (void)atExit;
  inFd = in_;
  outFd = out_;
  return true;
}

bool StdioLine::closeLeavesCallerSide(int inFd, int outFd) const {
  return ::isatty(inFd) == 0 && ::isatty(outFd) == 0;
}

void StdioLine::closeDescriptors(int, int) {
  restoreStdioLine();
}

void restoreStdioLine() noexcept {
  if (!armed) return;
  armed = 0;
  if (saved.hasMode) ::tcsetattr(saved.inFd, TCSANOW, &saved.mode);
  if (saved.inFlags != -1) ::fcntl(saved.inFd, F_SETFL, saved.inFlags);
  if (saved.outFlags != -1) ::fcntl(saved.outFd, F_SETFL, saved.outFlags);
}

}  // namespace qz::platform
