#include "screen/time_counters.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "caller/caller_record.h"
#include "screen/screen_state.h"
#include "screen/screen_visit.h"
#include "system/clock.h"

namespace qz {

namespace {

constexpr int kMinutesPerDay = 1440;

std::int16_t toI16(int value) {
  return static_cast<std::int16_t>(std::clamp<int>(value, std::numeric_limits<std::int16_t>::min(),
                                                   std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

void UpdateTimeCounters(ScreenVisit& v) {
  int now = platform::minutesSinceMidnight(v.machine.clock->now());
  if (v.caller.doorStartMinute > now) now += kMinutesPerDay;
  v.screen.MinutesInDoor = toI16(now - v.caller.doorStartMinute);
  int used = now - v.caller.logonMinute;
  if (used < 0) used += kMinutesPerDay;
  v.caller.minutesUsed = toI16(used);
  int left = v.caller.minutesLeft - v.caller.timeAdjustment - v.screen.MinutesInDoor;
  v.caller.minutesLeftNow = toI16(left < 1 ? 0 : left);
}

}  // namespace qz
