#include "screen/sysop_wait.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "screen/screen_io.h"

namespace qz {

namespace {

constexpr int kWaitStepMillis = 100;

}  // namespace

void waitForSysop(std::int64_t millis) {
  platform::Console* console = localConsole();
  platform::Clock& clock = *platform::current().clock;
  const std::int64_t end = clock.monotonicMillis() + millis;
  for (;;) {
    if (console != nullptr && !console->nextKey().empty()) return;
    std::int64_t left = end - clock.monotonicMillis();
    if (left <= 0) return;
    int step = static_cast<int>(std::min<std::int64_t>(left, kWaitStepMillis));
    if (console != nullptr && console->keyboardFd() >= 0) {
      console->waitForKey(step);  // returns early when a key arrives
    } else {
      clock.sleepMillis(step);
    }
  }
}

}  // namespace qz
