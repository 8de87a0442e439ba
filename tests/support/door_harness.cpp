/*
 * Drives the scripted clock: at() queues actions by due time, and sleepMillis() moves fake time
 * from one to the next, running them on the way.
 */
#include "support/door_harness.h"

#include <algorithm>

#include "support/temp_dir.h"

namespace qz::test {

void ScriptClock::sleepMillis(std::int64_t ms) {
  if (ms <= 0) return;
  slept_ += ms;
  const std::int64_t end = fake_.monotonicMillis() + ms;
  while (!actions_.empty() && actions_.begin()->first <= end) {
    auto next = actions_.begin();
    fake_.advanceMillis(std::max<std::int64_t>(0, next->first - fake_.monotonicMillis()));
    auto action = std::move(next->second);
    // Erased before it runs, because the action may itself sleep and re-enter this loop, which
    // would run it again.
    actions_.erase(next);
    action();
  }
  fake_.advanceMillis(end - fake_.monotonicMillis());
}

void ScriptClock::at(std::int64_t afterMillis, std::function<void()> action) {
  if (afterMillis <= 0) {
    action();
    return;
  }
  actions_.emplace(fake_.monotonicMillis() + afterMillis, std::move(action));
}

std::string doorFixture(const std::string& name) {
  return readBytes(std::string(QZ_FIXTURES) + "/door/" + name);
}

std::string extendedKey(unsigned char scanCode) {
  // The count form keeps the NUL; a plain "\0" literal would give an empty string.
  return std::string(1, '\0') + static_cast<char>(scanCode);
}

}  // namespace qz::test
