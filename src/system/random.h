// The uniform generator behind the drawing and quick pick: values in [0, 1).
#pragma once

#include <cstdint>
#include <random>

namespace qz::platform {

class UniformRandom {
 public:
  UniformRandom() : engine_(0) {}
  explicit UniformRandom(std::uint32_t seed) : engine_(seed) {}
  void seed(std::uint32_t seed) { engine_.seed(seed); }
  // The seed of a run: QZLOTTO_SEED when it is set (to replay a run in tests), else 256 bits of
  // the operating system's entropy, so that neither the time a run starts nor anything else
  // tells its numbers in advance, and two runs started in one second differ.
  void seedForRun();
  // A value in [0, 1) with 53 random bits; the same seed gives the same values everywhere.
  double next();

 private:
  std::mt19937 engine_;
};

}  // namespace qz::platform
