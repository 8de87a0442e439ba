// The uniform generator behind the drawing and quick pick: values in [0, 1), seeded once.
#pragma once

#include <cstdint>
#include <random>

namespace qz::platform {

class UniformRandom {
 public:
  UniformRandom() : engine_(0) {}
  explicit UniformRandom(std::uint32_t seed) : engine_(seed) {}
  void seed(std::uint32_t seed) { engine_.seed(seed); }
  // A value in [0, 1) with 53 random bits; the same seed gives the same values everywhere.
  double next();

 private:
  std::mt19937 engine_;
};

// The seed for a run: QZLOTTO_SEED when set (to replay a drawing), else the given time of day.
std::uint32_t runSeed(std::int32_t secondsSinceMidnight);

}  // namespace qz::platform
