/*
 * Polls the local console for a key until a deadline on the monotonic clock, so setting the time
 * of day cannot stretch or shorten the pause.
 */
#include "screen/sysop_wait.h"

#include <algorithm>

#include "screen/screen_io.h"
#include "screen/screen_visit.h"
#include "system/clock.h"
#include "terminal/console.h"

namespace qz {

namespace {

constexpr int kWaitStepMillis = 100;

}  // namespace

void waitForSysop(ScreenVisit& v, std::int64_t millis) {
  platform::Console* console = localConsole(v);
  platform::Clock& clock = *v.machine.clock;
  const std::int64_t end = clock.monotonicMillis() + millis;
  for (;;) {
    if (console != nullptr && !console->nextKey().empty()) return;
    std::int64_t left = end - clock.monotonicMillis();
    if (left <= 0) return;
    // A wait of 250 runs as steps of 100, 100 and 50; where it only sleeps, the step bounds how
    // long a key goes unnoticed.
    int step = static_cast<int>(std::min<std::int64_t>(left, kWaitStepMillis));
    if (console != nullptr && console->keyboardFd() >= 0) {
      console->waitForKey(step);  // returns early when a key arrives
    } else {
      clock.sleepMillis(step);
    }
  }
}

}  // namespace qz
