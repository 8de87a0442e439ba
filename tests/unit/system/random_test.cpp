#include "system/random.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

namespace qz::platform {
namespace {

std::vector<double> firstValues(UniformRandom& random) {
  std::vector<double> values;
  for (int i = 0; i < 8; ++i) values.push_back(random.next());
  return values;
}

// QZLOTTO_SEED replays a run; without it every run has a seed of its own from the system's
// entropy, whatever the time.
TEST(UniformRandom, SeededFromEntropyUnlessASeedIsGiven) {
  ::setenv("QZLOTTO_SEED", "2", 1);
  UniformRandom replay;
  replay.seedForRun();
  UniformRandom two(2);
  EXPECT_EQ(firstValues(replay), firstValues(two));
  ::unsetenv("QZLOTTO_SEED");
  UniformRandom first;
  UniformRandom second;
  first.seedForRun();
  second.seedForRun();
  const auto values = firstValues(first);
  EXPECT_NE(values, firstValues(second));
  for (double v : values) {
    EXPECT_GE(v, 0.0);
    EXPECT_LT(v, 1.0);
  }
  ::setenv("QZLOTTO_SEED", "not a number", 1);
  UniformRandom unreadable;
  unreadable.seedForRun();
  UniformRandom zero(0);
  EXPECT_NE(firstValues(unreadable), firstValues(zero));
  ::unsetenv("QZLOTTO_SEED");
}

}  // namespace
}  // namespace qz::platform
