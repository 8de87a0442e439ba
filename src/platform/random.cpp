/*
 * Turns a seeded Mersenne Twister into reproducible fractions and picks the seed.
 */
#include "platform/random.h"

#include <cstdlib>

namespace qz::platform {

double UniformRandom::next() {
  std::uint64_t high = engine_() >> 5;  // 27 bits
  std::uint64_t low = engine_() >> 6;   // 26 bits
  // high * 2^26 + low is at most 2^53 - 1, so dividing by 2^53 never gives 1.0.
  return static_cast<double>(high * 67108864ULL + low) / 9007199254740992.0;
}

std::uint32_t runSeed(std::int32_t secondsSinceMidnight) {
  if (const char* value = std::getenv("QZLOTTO_SEED")) {
    char* end = nullptr;
    unsigned long seed = std::strtoul(value, &end, 10);
    // Empty text or a tail as in "12x" falls back to the time.
    if (end != value && *end == '\0') return static_cast<std::uint32_t>(seed);
  }
  return static_cast<std::uint32_t>(secondsSinceMidnight);
}

}  // namespace qz::platform
