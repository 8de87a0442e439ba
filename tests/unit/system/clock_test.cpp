#include "system/clock.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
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
  struct Setting {
    const char* text;
    int speed;  // clock milliseconds to a real one
  };
  const Setting settings[] = {
      {nullptr, 1}, {"2026-12-20 12:00:00", 1}, {"2026-12-20 23:59:58 x20", 20}};
  for (const Setting& setting : settings) {
    const std::string name = setting.text ? setting.text : "machine clock";
    auto clock = clockWith(setting.text);
    // A round held up by the machine past the middle of the next second (a loaded machine may
    // run the process late at any point) says nothing and is run again; a wait of the wrong
    // length fails every round all the same.
    const std::int64_t slackMs = 500 / setting.speed;
    int rounds = 0;
    for (int attempt = 0; rounds < 2 && attempt < 20 * setting.speed; ++attempt) {
      LocalTime before;
      std::int64_t wait = 0;
      std::chrono::steady_clock::time_point start;
      do {  // a second that began between the two readings is read again
        before = clock->now();
        start = std::chrono::steady_clock::now();
        wait = clock->millisToNextSecond();
      } while (stamp(clock->now()) != stamp(before));
      ASSERT_GE(wait, 1);
      ASSERT_LE(wait, 1000);
      ::poll(nullptr, 0, static_cast<int>(wait));  // as the input loop waits
      const LocalTime after = clock->now();
      const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
      if (took > wait + slackMs) continue;
      ++rounds;
      EXPECT_EQ((secondsSinceMidnight(before) + 1) % 86400, secondsSinceMidnight(after))
          << name << ": " << stamp(before) << " then " << stamp(after);
    }
    EXPECT_EQ(rounds, 2) << name << ": the machine held up every round";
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
