/*
 * Checks the checksum against fixed values, then checks that adding a stream in pieces gives the
 * same value as hashing it at once. The hex form must survive the way there and back.
 */
#include "storage/checksum.h"

#include <gtest/gtest.h>

#include <string>

namespace qz::platform {
namespace {

// The published XXH64 values (seed 0), an independent source for the function.
TEST(Checksum, KnownValuesOfTheFunction) {
  struct Case {
    std::string bytes;
    std::uint64_t value;
  };
  const Case cases[] = {
      {"", 0xEF46DB3751D8E999ULL},
      {"a", 0xD24EC4F1A98C6E5BULL},
      {"abc", 0x44BC2CF5AD770999ULL},
      {"message digest", 0x066ED728FCEEB3BEULL},
      {"abcdefghijklmnopqrstuvwxyz", 0xCFE1F278FA89835CULL},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 0xAAA46907D3047814ULL},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       0xE04A477F19EE145DULL},
  };
  for (const auto& c : cases) EXPECT_EQ(checksumOf(c.bytes), c.value) << c.bytes;
}

TEST(Checksum, PiecesOfAnySizeGiveTheWholeStreamsValue) {
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(i * 7 + i / 13);
  const std::uint64_t whole = checksumOf(bytes);
  // XXH64 works on blocks of 32 bytes, so 31, 32 and 33 fall on either side of a block's end, and
  // 1 and 3 fill a block over many calls.
  for (std::size_t piece : {1u, 3u, 31u, 32u, 33u, 100u, 4096u}) {
    Checksum sum;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      sum.add(std::string_view(bytes).substr(at, piece));
    }
    EXPECT_EQ(sum.value(), whole) << piece;
    EXPECT_EQ(sum.size(), bytes.size());
  }
  // One flipped bit must change the value.
  bytes[4321] ^= 1;
  EXPECT_NE(checksumOf(bytes), whole);
  std::uint64_t back = 0;
  EXPECT_TRUE(parseHex(hexOf(whole), back));
  EXPECT_EQ(back, whole);
  // Five digits are too few for 64 bits; the next text has sixteen characters, but the last is no
  // hex digit.
  EXPECT_FALSE(parseHex("12345", back));
  EXPECT_FALSE(parseHex("0123456789abcdeG", back));
}

}  // namespace
}  // namespace qz::platform
