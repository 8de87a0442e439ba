/*
 * Draws doubles from a Mersenne Twister, two engine outputs to a value, so the sequence depends
 * only on the seed and the number of draws so far.
 */
#include "system/random.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "system/runtime_error.h"

namespace qz::platform {

namespace {

std::array<std::uint32_t, 8> entropy() {
  std::array<std::uint32_t, 8> words{};
  auto* at = reinterpret_cast<unsigned char*>(words.data());
  std::size_t left = sizeof words;
  while (left > 0) {
    const ssize_t n = ::getrandom(at, left, 0);
    if (n < 0 && errno == EINTR) continue;
    // Gives up rather than return words still partly zero.
    if (n <= 0) throw RuntimeError{kErrDeviceIoError, 0, "getrandom"};
    at += n;
    left -= static_cast<std::size_t>(n);
  }
  return words;
}

}  // namespace

double UniformRandom::next() {
  // Two statements fix which output becomes the high part; within one expression the order would
  // be the compiler's choice.
  std::uint64_t high = engine_() >> 5;  // 27 bits
  std::uint64_t low = engine_() >> 6;   // 26 bits
  // This is (high * 2^26 + low) / 2^53; the numerator is at most 2^53 - 1, so 1 is never reached.
  return static_cast<double>(high * 67108864ULL + low) / 9007199254740992.0;
}

void UniformRandom::seedForRun() {
  if (const char* value = std::getenv("QZLOTTO_SEED")) {
    char* end = nullptr;
    unsigned long seed = std::strtoul(value, &end, 10);
    // The whole value must be a number: "12x" or an empty value falls through to the entropy.
    if (end != value && *end == '\0') {
      engine_.seed(static_cast<std::uint32_t>(seed));
      return;
    }
  }
  const auto words = entropy();
  std::seed_seq seeds(words.begin(), words.end());
  engine_.seed(seeds);
}

}  // namespace qz::platform
