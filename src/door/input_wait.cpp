#include "door/input_wait.h"

#include <algorithm>

#include "caller/caller_record.h"
#include "door/door_state.h"
#include "door/visit.h"
#include "system/caller_line.h"
#include "system/clock.h"
#include "system/hangup_signal.h"
#include "terminal/console.h"
#include "terminal/platform.h"
#include "terminal/watch_server.h"

namespace qz {

std::vector<pollfd> wakeFds(Visit& v, int lineFd) {
  platform::Machine& p = v.machine;
  std::vector<pollfd> fds;
  if (lineFd >= 0) fds.push_back({lineFd, POLLIN, 0});
  // A console whose terminal hung up gives no descriptor any more.
  const int keyboard = p.console != nullptr ? p.console->keyboardFd() : -1;
  if (keyboard >= 0) fds.push_back({keyboard, POLLIN, 0});
  if (p.console != nullptr && p.console->watchers() != nullptr) {
    p.console->watchers()->addPollFds(fds);
  }
  return fds;
}

void waitForInput(Visit& v, int seconds, std::int64_t withinMillis) {
  offerConsoleOnce(v);
  platform::Machine& p = v.machine;
  platform::CallerLine* line = !v.caller.localMode ? p.line.get() : nullptr;
  if (line != nullptr && line->inputPending()) return;
  // Keys the console has already decoded are invisible to poll().
  if (p.console != nullptr && p.console->keyDecoded()) return;
  const std::int64_t toNextSecond =
      std::clamp<std::int64_t>(p.clock->millisToNextSecond(), 1, 1000);

  std::vector<pollfd> fds = wakeFds(v, line != nullptr && line->isOpen() ? line->pollFd() : -1);
  if (fds.empty()) {
    p.clock->sleepMillis(withinMillis >= 0 ? std::min(toNextSecond, withinMillis) : toNextSecond);
    return;
  }
  std::int64_t millis =
      toNextSecond + p.clock->millisPerSecond() * std::int64_t{std::max(seconds, 1) - 1};
  // The clock's milliseconds in real ones, rounded up.
  if (withinMillis >= 0) {
    millis = std::min(millis, (withinMillis * p.clock->millisPerSecond() + 999) / 1000);
  }
  // Input, the next second, or a signal: the next pass looks.
  platform::pollUnlessHungUp(fds.data(), fds.size(), static_cast<int>(millis));
}

bool sleepAnsweringConsole(Visit& v, std::int64_t untilMillis, WakeOn wake, int lineFd) {
  platform::Machine& p = v.machine;
  platform::Clock& clock = *p.clock;
  platform::WatchServer* watchers = p.console != nullptr ? p.console->watchers() : nullptr;
  const std::int64_t perSecond = std::max<std::int64_t>(clock.millisPerSecond(), 1);
  for (;;) {
    const std::int64_t left = untilMillis - clock.monotonicMillis();
    if (left <= 0) return false;
    std::vector<pollfd> fds;
    if (wake == WakeOn::Keys) {
      fds = wakeFds(v, lineFd);
    } else if (watchers != nullptr) {
      watchers->addPollFds(fds);
    }
    if (fds.empty()) {
      clock.sleepMillis(left);
      continue;
    }
    // In real milliseconds, which a clock run faster makes fewer; rounded up, so that the wait
    // reaches its end.
    const int millis = static_cast<int>((left * perSecond + 999) / 1000);
    if (wake == WakeOn::Keys) {
      platform::pollUnlessHungUp(fds.data(), fds.size(), millis);
      if (platform::hangupReceived()) return true;
    } else {
      ::poll(fds.data(), fds.size(), millis);  // a signal only ends one poll
    }
    if (watchers != nullptr) watchers->serve();
    if (wake == WakeOn::Nothing) continue;
    if (lineFd >= 0 && fds.front().revents != 0) return true;
    if (p.console != nullptr && p.console->keyDecoded()) return true;
  }
}

}  // namespace qz
