#include "screen/time_counters.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "caller/caller_record.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "screen/screen_state.h"

namespace qz {

namespace {

constexpr int kMinutesPerDay = 1440;

std::int16_t toI16(int value) {
  return static_cast<std::int16_t>(std::clamp<int>(value, std::numeric_limits<std::int16_t>::min(),
                                                   std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

void UpdateTimeCounters() {
  int now = platform::minutesSinceMidnight(platform::current().clock->now());
  if (Caller.doorStartMinute > now) now += kMinutesPerDay;
  Screen.MinutesInDoor = toI16(now - Caller.doorStartMinute);
  int used = now - Caller.logonMinute;
  if (used < 0) used += kMinutesPerDay;
  Caller.minutesUsed = toI16(used);
  int left = Caller.minutesLeft - Caller.timeAdjustment - Screen.MinutesInDoor;
  Caller.minutesLeftNow = toI16(left < 1 ? 0 : left);
}

}  // namespace qz
