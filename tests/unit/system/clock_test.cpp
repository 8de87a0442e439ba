#include "system/clock.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace qz::platform {
namespace {

std::string stamp(const LocalTime& t) {
  return dateText(t) + " " + timeText(t);
}

// Sets QZLOTTO_CLOCK (or clears it) for one clock's construction.
std::unique_ptr<SystemClock> clockWith(const char* setting) {
  if (setting == nullptr) {
    ::unsetenv("QZLOTTO_CLOCK");
  } else {
    ::setenv("QZLOTTO_CLOCK", setting, 1);
  }
  auto clock = std::make_unique<SystemClock>();
  ::unsetenv("QZLOTTO_CLOCK");
  return clock;
}

// The input loop sleeps in poll() for millisToNextSecond and then reads now(): it must find the
// next second, or the time guards and the status clock run a second late.
TEST(SystemClock, AWaitForTheNextSecondEndsInIt) {
  const char* settings[] = {nullptr, "2026-12-20 12:00:00", "2026-12-20 23:59:58 x20"};
  for (const char* setting : settings) {
    auto clock = clockWith(setting);
    for (int round = 0; round < 2; ++round) {
      LocalTime before;
      std::int64_t wait = 0;
      do {  // a second that began between the two readings is read again
        before = clock->now();
        wait = clock->millisToNextSecond();
      } while (stamp(clock->now()) != stamp(before));
      ASSERT_GE(wait, 1);
      ASSERT_LE(wait, 1000);
      ::poll(nullptr, 0, static_cast<int>(wait));  // as the input loop waits
      const LocalTime after = clock->now();
      EXPECT_EQ((secondsSinceMidnight(before) + 1) % 86400, secondsSinceMidnight(after))
          << (setting ? setting : "machine clock") << ": " << stamp(before) << " then "
          << stamp(after);
    }
  }
}

TEST(SystemClock, StartSettingFrozenAndFast) {
  EXPECT_EQ(stamp(clockWith("2026-12-20 12:00:00 frozen")->now()), "12-20-2026 12:00:00");
  auto frozen = clockWith("2026-12-20 12:00:00 frozen");
  frozen->sleepMillis(1100);
  EXPECT_EQ(stamp(frozen->now()), "12-20-2026 12:00:00");

  // Twenty times as fast: 20 s of the door's time (its sleeps and ticks too) in one.
  auto fast = clockWith("2026-12-20 23:59:50 x20");
  const std::int64_t ticks = fast->ticks();
  fast->sleepMillis(20000);
  EXPECT_GE(fast->ticks() - ticks, 20 * 182 / 10);
  const LocalTime t = fast->now();
  EXPECT_EQ(dateText(t), "12-21-2026");
  EXPECT_GE(secondsSinceMidnight(t), 10);
  EXPECT_LT(secondsSinceMidnight(t), 15);
}

}  // namespace
}  // namespace qz::platform
