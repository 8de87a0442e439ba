#include "screen/big_text.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/pc_font.h"
#include "screen/text_attr.h"
#include "screen_fixture.h"

namespace qz {
namespace {

// "ERROR!" in the PC 8x8 font, as the standard font draws it.
const char* const kErrorBanner[8] = {
    "#######.######..######....###...######....##....",
    ".##...#..##..##..##..##..##.##...##..##..####...",
    ".##.#....##..##..##..##.##...##..##..##..####...",
    ".####....#####...#####..##...##..#####....##....",
    ".##.#....##.##...##.##..##...##..##.##....##....",
    ".##...#..##..##..##..##..##.##...##..##.........",
    "#######.###..##.###..##...###...###..##...##....",
    "................................................",
};

TEST(PcFont, StandardGlyphs) {
  using Glyph = std::array<std::uint8_t, 8>;
  EXPECT_EQ(kPcFont8x8[0], (Glyph{}));
  EXPECT_EQ(kPcFont8x8['A'], (Glyph{0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00}));
  EXPECT_EQ(kPcFont8x8[1], (Glyph{0x7E, 0x81, 0xA5, 0x81, 0xBD, 0x99, 0x81, 0x7E}));
  EXPECT_EQ(kPcFont8x8[24], (Glyph{0x18, 0x3C, 0x7E, 0x18, 0x18, 0x18, 0x18, 0x00}));
  EXPECT_EQ(kPcFont8x8[' '], (Glyph{}));
}

class BigTextTest : public test::ScreenTest {};

TEST_F(BigTextTest, ErrorBannerCellsAndTheCellsAround) {
  console.write("\x1b[0;34;47m");  // a background the clear bits must leave alone
  for (int row = 1; row <= 25; ++row) {
    console.moveCursor(row, 1);
    console.write(std::string(80, '.'));
  }
  console.moveCursor(3, 4);
  BigText(v, "ERROR!", "#", 8, 20, 207);
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      bool inBanner = row >= 8 && row <= 15 && col >= 20 && col <= 67;
      bool set = inBanner && kErrorBanner[row - 8][col - 20] == '#';
      std::uint16_t cell = console.cell(row, col);
      EXPECT_EQ(cell, set ? (207 << 8 | '#') : (0x71 << 8 | '.')) << row << "," << col;
    }
  }
  // The cursor and the writing colour are as they were.
  EXPECT_EQ(console.cursor(), (platform::CursorPos{3, 4}));
  console.write("z");
  EXPECT_EQ(console.attr(3, 4), 0x71);
}

TEST_F(BigTextTest, FillAndClipping) {
  BigText(v, "I", "", 1, 1, 0x1E);  // no fill: a full block
  EXPECT_EQ(console.cell(1, 2), 0x1E00 | 219);
  BigText(v, "\xc8Z", "@x", 20, 70, 0x4F);  // no glyph above 127; off-screen cells are skipped
  EXPECT_EQ(console.text(20, 70, 8), std::string(8, ' '));
  EXPECT_EQ(console.text(20, 78, 3), "@@@");  // Z's top row from column 78, cut at 80
  EXPECT_EQ(console.text(25, 78, 3), " @@");  // row 25 is the glyph's sixth row
  BigText(v, "", "#", 5, 5, 0x4F);
  EXPECT_EQ(console.text(5, 5, 8), std::string(8, ' '));
}

TEST(TextAttr, PackAndUnpack) {
  struct Case {
    std::int16_t fg, bg;
    std::uint8_t attr;
    CellColors back;
  };
  const Case cases[] = {
      {31, 4, 207, {31, 4}},  {15, 0, 0x0F, {15, 0}}, {0, 7, 0x70, {0, 7}},
      {16, 7, 0xF0, {16, 7}}, {28, 0, 0x8C, {28, 0}}, {7, 12, 0xC7, {23, 4}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PackAttr(c.fg, c.bg), c.attr) << c.fg << " on " << c.bg;
    CellColors back = UnpackAttr(c.attr);
    EXPECT_EQ(back.fg, c.back.fg) << int(c.attr);
    EXPECT_EQ(back.bg, c.back.bg) << int(c.attr);
  }
}

}  // namespace
}  // namespace qz
