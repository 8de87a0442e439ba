/*
 * Pins down error texts, clock arithmetic and seeded random values with exact expectations; the
 * clock test moves one fake clock forward, so its later checks depend on the earlier steps.
 */
#include <gtest/gtest.h>

#include "system/clock.h"
#include "system/random.h"
#include "system/runtime_error.h"

namespace qz::platform {
namespace {

TEST(ErrorTable, NamesAndUndefined) {
  EXPECT_EQ(errorName(53), "File not found");
  EXPECT_EQ(errorName(62), "Input Past End");
  EXPECT_EQ(errorName(61), "Disk Full");
  EXPECT_EQ(errorName(75), "Path/File access error");
  EXPECT_EQ(errorName(76), "Path not found");
  EXPECT_EQ(errorName(99), "Undefined error");
  EXPECT_EQ(errorName(0), "Undefined error");
  EXPECT_EQ((RuntimeError{62, 0, "sysop.cfg"}.describe()), "Input Past End: sysop.cfg");
}

TEST(Clock, TextFormsAndFakeTime) {
  FakeClock clock({2026, 1, 5, 23, 59, 58});
  EXPECT_EQ(dateText(clock.now()), "01-05-2026");
  EXPECT_EQ(timeText(clock.now()), "23:59:58");
  // 23 * 3600 + 59 * 60 + 58 = 86398, two seconds short of midnight, so the three-second step
  // below must also roll the date.
  EXPECT_EQ(secondsSinceMidnight(clock.now()), 86398);
  clock.advanceSeconds(3);
  EXPECT_EQ(dateText(clock.now()), "01-06-2026");
  EXPECT_EQ(timeText(clock.now()), "00:00:01");
  EXPECT_EQ(minutesSinceMidnight(clock.now()), 0);
  clock.sleepMillis(10000);
  // Both the 3 s advance and the 10 s sleep count: 13000 ms at 18.2 ticks a second is 236.6, cut
  // to 236 by integer division.
  EXPECT_EQ(clock.ticks(), 13000 * 182 / 10000);
  EXPECT_FALSE(parseLocalTime("2026-13-01 00:00:00"));
  ASSERT_TRUE(parseLocalTime("2026-12-20 18:05:09"));
  EXPECT_EQ(parseLocalTime("2026-12-20 18:05:09")->second, 9);
}

TEST(Random, SameSeedSameValuesInRange) {
  UniformRandom a(7), b(7);
  for (int i = 0; i < 1000; ++i) {
    double v = a.next();
    // Each generator is drawn once per round, which keeps the two sequences in step.
    EXPECT_EQ(v, b.next());
    EXPECT_GE(v, 0.0);
    EXPECT_LT(v, 1.0);
  }
}

}  // namespace
}  // namespace qz::platform
