/*
 * Computes the checksum incrementally: add() mixes each full 32 bytes into four lanes and keeps
 * the remainder in pending_, and value() folds lanes, length and remainder together. Since value()
 * works on copies, it can be called between additions. The hex helpers turn the result into
 * fixed-width text and back.
 */
#include "storage/checksum.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qz::platform {

namespace {

// These constants define the result: changing one would make checksums recorded earlier stop
// matching.
constexpr std::uint64_t kP1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kP2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kP3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t kP4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t kP5 = 0x27D4EB2F165667C5ULL;

std::uint64_t load64(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  // Bytes are read as little-endian on every machine, so the same file gives the same checksum
  // everywhere.
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

std::uint32_t load32(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}

std::uint64_t round(std::uint64_t acc, std::uint64_t input) {
  return std::rotl(acc + input * kP2, 31) * kP1;
}

std::uint64_t merge(std::uint64_t acc, std::uint64_t lane) {
  return (acc ^ round(0, lane)) * kP1 + kP4;
}

}  // namespace

void Checksum::stripe(const unsigned char* p) {
  for (std::size_t i = 0; i < lanes_.size(); ++i) lanes_[i] = round(lanes_[i], load64(p + 8 * i));
}

// The result does not depend on how the input is split. Adding 40 bytes mixes 32 and keeps 8;
// adding 30 more takes 24 to complete a stripe and keeps 6.
void Checksum::add(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  total_ += n;
  if (pendingSize_ > 0) {
    const std::size_t take = std::min(n, pending_.size() - pendingSize_);
    std::memcpy(pending_.data() + pendingSize_, p, take);
    pendingSize_ += take;
    p += take;
    n -= take;
    if (pendingSize_ < pending_.size()) return;
    stripe(pending_.data());
    pendingSize_ = 0;
  }
  for (; n >= pending_.size(); p += pending_.size(), n -= pending_.size()) stripe(p);
  std::memcpy(pending_.data(), p, n);
  pendingSize_ = n;
}

std::uint64_t Checksum::value() const {
  std::uint64_t h;
  // Below 32 bytes no stripe has been mixed, so the lanes hold only their starting values and are
  // left out.
  if (total_ >= pending_.size()) {
    h = std::rotl(lanes_[0], 1) + std::rotl(lanes_[1], 7) + std::rotl(lanes_[2], 12) +
        std::rotl(lanes_[3], 18);
    for (std::uint64_t lane : lanes_) h = merge(h, lane);
  } else {
    h = kP5;
  }
  h += total_;
  const unsigned char* p = pending_.data();
  std::size_t n = pendingSize_;
  // The remainder goes in by eights, then at most one four, then single bytes: 13 bytes left are
  // mixed as 8, 4 and 1.
  for (; n >= 8; p += 8, n -= 8) h = std::rotl(h ^ round(0, load64(p)), 27) * kP1 + kP4;
  if (n >= 4) {
    h = std::rotl(h ^ (std::uint64_t{load32(p)} * kP1), 23) * kP2 + kP3;
    p += 4;
    n -= 4;
  }
  for (; n > 0; ++p, --n) h = std::rotl(h ^ (*p * kP5), 11) * kP1;
  h ^= h >> 33;
  h *= kP2;
  h ^= h >> 29;
  h *= kP3;
  h ^= h >> 32;
  return h;
}

std::uint64_t checksumOf(std::string_view bytes) {
  Checksum sum;
  sum.add(bytes);
  return sum.value();
}

std::string hexOf(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(16, '0');
  // Filled from the last digit back, so leading zeros remain: 255 ends in "ff" after fourteen
  // zeros.
  for (int i = 15; i >= 0; --i, value >>= 4)
    text[static_cast<std::size_t>(i)] = kDigits[value & 15];
  return text;
}

// Upper-case digits are refused, as hexOf() writes none. Use value only on true: a bad digit
// leaves it holding the digits before it.
bool parseHex(std::string_view text, std::uint64_t& value) {
  if (text.size() != 16) return false;
  value = 0;
  for (char c : text) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return true;
}

}  // namespace qz::platform
