#include "door/input_wait.h"

#include <poll.h>
#include <algorithm>

#include "caller/caller_record.h"
#include "platform/caller_line.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/platform.h"

namespace qz {

void waitForInput() {
  platform::Platform& p = platform::current();
  platform::CallerLine* line = Caller.localMode != 1 ? p.line : nullptr;
  if (line != nullptr && line->inputPending()) return;
  // Keys the console has already decoded are invisible to poll().
  if (p.console != nullptr && p.console->waitForKey(0)) return;
  const int millis =
      static_cast<int>(std::clamp<std::int64_t>(p.clock->millisToNextSecond(), 1, 1000));

  pollfd fds[2];
  nfds_t count = 0;
  if (line != nullptr && line->isOpen() && line->pollFd() >= 0) {
    fds[count++] = {line->pollFd(), POLLIN, 0};
  }
  // A console whose terminal hung up gives no descriptor any more.
  const int keyboard = p.console != nullptr ? p.console->keyboardFd() : -1;
  if (keyboard >= 0) fds[count++] = {keyboard, POLLIN, 0};
  if (count == 0) {
    p.clock->sleepMillis(millis);
    return;
  }
  ::poll(fds, count, millis);  // input, the next second, or a signal: the next pass looks
}

}  // namespace qz
