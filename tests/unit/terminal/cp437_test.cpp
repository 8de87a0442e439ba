#include "terminal/cp437.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <string>

namespace qz::platform {
namespace {

// The C library's own CP437 table, as an independent source for bytes 128 to 255.
std::string iconvCp437(const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string in = bytes;
  std::string out(in.size() * 4, '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t srcLeft = in.size();
  size_t dstLeft = out.size();
  iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  out.resize(out.size() - dstLeft);
  return out;
}

TEST(Cp437, UpperHalfAgreesWithTheCLibrary) {
  for (int b = 128; b < 256; ++b) {
    std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(cp437TextToUtf8(byte), iconvCp437(byte)) << b;
  }
}

TEST(Cp437, GlyphsOfControlBytes) {
  const std::pair<int, char32_t> cases[] = {{0, U' '},   {1, U'☺'},   {7, U'•'},  {13, U'♪'},
                                            {24, U'↑'},  {25, U'↓'},  {26, U'→'}, {27, U'←'},
                                            {127, U'⌂'}, {219, U'█'}, {'A', U'A'}};
  for (const auto& [byte, glyph] : cases) {
    EXPECT_EQ(cp437Glyph(static_cast<std::uint8_t>(byte)), glyph) << byte;
  }
}

TEST(Cp437, EveryGlyphComesBackAsItsByte) {
  for (int b = 1; b < 256; ++b) {
    EXPECT_EQ(cp437FromGlyph(cp437Glyph(static_cast<std::uint8_t>(b))), b) << b;
  }
  EXPECT_EQ(cp437FromGlyph(U'€'), -1);
  EXPECT_EQ(cp437FromGlyph(U'\U0001F600'), -1);
}

TEST(Cp437, TextKeepsControlsGlyphsShowThem) {
  EXPECT_EQ(cp437TextToUtf8("\x1b[1mA\xdb\r\n\x18"), "\x1b[1mA█\r\n\x18");
  EXPECT_EQ(cp437GlyphsToUtf8("\x18\x19\x1a\x1b"), "↑↓→←");
  EXPECT_EQ(cp437GlyphsToBytes("\x18\x19\x1a\x1b\x01\x7f\xdb a"), "^v><..\xdb a");
}

TEST(Cp437, Utf8TextBackToThePcsBytes) {
  struct Case {
    const char* utf8;
    const char* pc;
  };
  const Case cases[] = {
      {"\x1b[1mA\r\n", "\x1b[1mA\r\n"},  // ASCII and controls as they are
      {"█░", "\xdb\xb0"},                // two-byte and three-byte characters
      {"↑↓→←", "^v><"},                  // glyphs of control bytes: their look-alikes
      {"€\U0001F600", "??"},             // no PC byte
      {"a\xe2\x96", "a"},                // an incomplete character at the end
  };
  for (const Case& c : cases) EXPECT_EQ(utf8TextToCp437(c.utf8), c.pc) << c.utf8;
  // Every byte's glyph comes back as the byte, the controls' as their look-alikes.
  for (int b = 32; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    const std::string expected =
        b == 127 ? cp437GlyphsToBytes(std::string(1, byte)) : std::string(1, byte);
    EXPECT_EQ(utf8TextToCp437(cp437GlyphsToUtf8(std::string(1, byte))), expected) << b;
  }
}

TEST(Cp437, CompleteUtf8LengthLeavesASplitCharacterForLater) {
  const std::string block = "█";          // three bytes
  const std::string face = "\U0001F600";  // four bytes
  struct Case {
    std::string text;
    std::size_t whole;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"a" + block, 4},
      {"a" + block.substr(0, 1), 1},
      {"a" + block.substr(0, 2), 1},
      {face.substr(0, 3), 0},
      {face, 4},
      {"\x80\x80", 2},  // stray continuation bytes are not held back for ever
  };
  for (const Case& c : cases) EXPECT_EQ(completeUtf8Length(c.text), c.whole) << c.text.size();
}

}  // namespace
}  // namespace qz::platform
