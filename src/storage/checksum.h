// A 64-bit checksum of a byte stream (the XXH64 function, seed 0), fed in pieces of any size. The
// journal records one for every file it stages, so that a later run can tell a file the disk
// holds whole from one a power cut left short or stale.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qz::platform {

class Checksum {
 public:
  void add(std::string_view bytes);
  std::uint64_t value() const;
  std::uint64_t size() const { return total_; }

 private:
  void stripe(const unsigned char* p);

  std::array<std::uint64_t, 4> lanes_{0x60EA27EEADC0B5D6ULL, 0xC2B2AE3D27D4EB4FULL, 0,
                                      0x61C8864E7A143579ULL};
  std::array<unsigned char, 32> pending_{};
  std::size_t pendingSize_ = 0;
  std::uint64_t total_ = 0;
};

std::uint64_t checksumOf(std::string_view bytes);

// Sixteen lower-case hex digits, and back (nothing for anything else).
std::string hexOf(std::uint64_t value);
bool parseHex(std::string_view text, std::uint64_t& value);

}  // namespace qz::platform
