/*
 * Derives the caller's minute counts from the clock and holds them within 16-bit fields.
 * AdjustTime() refreshes them first, because its limit depends on the minutes in the door;
 * minutesLeftNow shows the new adjustment only after the next update.
 */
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

constexpr int kLeastI16 = std::numeric_limits<std::int16_t>::min();
constexpr int kMostI16 = std::numeric_limits<std::int16_t>::max();

std::int16_t toI16(int value) {
  return static_cast<std::int16_t>(std::clamp<int>(value, kLeastI16, kMostI16));
}

}  // namespace

void UpdateTimeCounters(ScreenVisit& v) {
  int now = platform::minutesSinceMidnight(v.machine.clock->now());
  // Door entered at 1430, now 10: now becomes 1450, so 20 minutes in the door.
  if (v.caller.doorStartMinute > now) now += kMinutesPerDay;
  v.screen.MinutesInDoor = toI16(now - v.caller.doorStartMinute);
  int used = now - v.caller.logonMinute;
  // Still negative when midnight fell between logon and door: logon 1420, now 10 gives -1410,
  // corrected to 30.
  if (used < 0) used += kMinutesPerDay;
  v.caller.minutesUsed = toI16(used);
  int left = v.caller.minutesLeft - v.caller.timeAdjustment - v.screen.MinutesInDoor;
  v.caller.minutesLeftNow = toI16(left < 1 ? 0 : left);
}

void AdjustTime(ScreenVisit& v, int minutes) {
  UpdateTimeCounters(v);
  const int adjustment = v.caller.timeAdjustment;
  int wanted = adjustment + minutes;
  if (minutes < 0) {
    // The minutes left are minutesLeft - timeAdjustment - MinutesInDoor: the adjustment that
    // leaves the most of them 16 bits hold is as far as more time goes.
    const int most = std::max(kLeastI16, v.caller.minutesLeft - v.screen.MinutesInDoor - kMostI16);
    // The inner min keeps a request for more time from raising an adjustment already below the
    // limit.
    wanted = std::max(wanted, std::min(adjustment, most));
  } else {
    wanted = std::min(wanted, kMostI16);
  }
  v.caller.timeAdjustment = static_cast<std::int16_t>(wanted);
}

}  // namespace qz
