#include "terminal/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_console.h"

namespace qz::platform {
namespace {

using test::FakeConsole;

TEST(Console, ShadowCellsHoldCharacterAndAttribute) {
  FakeConsole console;
  console.write("\x1b[3;5H\x1b[1;33;44mA\x1b[0;31;40mB\x1b[5;37;40mC\x1b[0m\xdb\x1b[7;32;41mR");
  EXPECT_EQ(console.cell(3, 5), 0x1E00 | 'A');  // yellow on blue
  EXPECT_EQ(console.cell(3, 6), 0x0400 | 'B');  // red on black
  EXPECT_EQ(console.cell(3, 7), 0x8700 | 'C');  // blinking light grey
  EXPECT_EQ(console.cell(3, 8), 0x0700 | 219);  // plain, a CP437 block
  EXPECT_EQ(console.cell(3, 9), 0x2400 | 'R');  // reversed: red on green
  EXPECT_EQ(console.cell(1, 1), 0x0720);
  EXPECT_EQ(console.cell(0, 1), 0x0720);
  EXPECT_EQ(console.cell(26, 81), 0x0720);
  ScreenCells cells = console.cells();
  EXPECT_EQ(cells[2 * 80 + 4], 0x1E00 | 'A');
  EXPECT_EQ(cells[1999], 0x0720);
}

TEST(Console, TerminalGetsUtf8AndGlyphsStayGlyphs) {
  FakeConsole console;
  console.write("\xdb\xb0\r\n");
  EXPECT_EQ(console.takeOutput(), "█░\r\n");
  console.writeGlyphs("\x18\x1b");
  EXPECT_EQ(console.takeOutput(), "↑←");
  EXPECT_EQ(console.cell(2, 1) & 0xFF, 24);
  EXPECT_EQ(console.cell(2, 2) & 0xFF, 27);
  console.beep();
  EXPECT_EQ(console.takeOutput(), "\a");
  EXPECT_EQ(console.cell(2, 3) & 0xFF, ' ');
}

TEST(Console, TextWindowScrollsAloneAndWidensForTheStatusRows) {
  NullConsole console;  // starts with the text window on rows 1 to 23
  console.moveCursor(1, 1);
  console.write("first");
  console.moveCursor(24, 1);
  console.write("status 24");
  console.moveCursor(25, 1);
  console.write("status 25");
  console.moveCursor(23, 1);
  console.write("last");
  console.lineEnd();
  auto text = [&](int row, int count) {
    std::string out;
    for (int col = 1; col <= count; ++col) out += static_cast<char>(console.cell(row, col) & 0xFF);
    return out;
  };
  EXPECT_EQ(text(22, 4), "last");
  EXPECT_EQ(text(1, 5), "     ");
  EXPECT_EQ(text(24, 9), "status 24");
  EXPECT_EQ(text(25, 9), "status 25");
  console.setWindow(1, 25);
  EXPECT_EQ(console.cursor(), (CursorPos{1, 1}));
  console.moveCursor(25, 1);
  console.lineEnd();
  EXPECT_EQ(text(24, 9), "status 25");
}

TEST(Console, DrawCellKeepsCursorAndColour) {
  FakeConsole console;
  console.setColor(2, 1);
  console.moveCursor(5, 5);
  console.drawCell(10, 10, '#', 207);
  console.drawCell(0, 10, '#', 207);  // off the screen: nothing
  console.drawCell(10, 81, '#', 207);
  EXPECT_EQ(console.cell(10, 10), 207 << 8 | '#');
  EXPECT_EQ(console.cursor(), (CursorPos{5, 5}));
  console.write("x");
  EXPECT_EQ(console.cell(5, 5), 0x1200 | 'x');
  EXPECT_EQ(console.cell(1, 10), 0x0720);
}

TEST(Console, SetColorBlinksFrom16) {
  FakeConsole console;
  const std::pair<std::pair<int, int>, std::uint8_t> cases[] = {
      {{15, 0}, 0x0F}, {{0, 7}, 0x70}, {{16, 7}, 0xF0}, {{28, 0}, 0x8C}, {{14, 4}, 0x4E}};
  int col = 1;
  for (const auto& [colors, attr] : cases) {
    console.setColor(colors.first, colors.second);
    console.write("x");
    EXPECT_EQ(console.cell(1, col++) >> 8, attr) << colors.first << " on " << colors.second;
  }
}

TEST(Console, EraseLeft) {
  struct Case {
    CursorPos from, to;
  };
  const Case cases[] = {{{5, 10}, {5, 9}}, {{5, 1}, {4, 80}}, {{1, 1}, {1, 1}}, {{1, 2}, {1, 1}}};
  for (const auto& c : cases) {
    FakeConsole console;
    for (int row = 1; row <= 6; ++row) {
      console.moveCursor(row, 1);
      console.write(std::string(80, 'x'));
    }
    console.moveCursor(c.from.row, c.from.col);
    EXPECT_EQ(console.eraseLeft(), c.to) << c.from.row << "," << c.from.col;
    EXPECT_EQ(console.cursor(), c.to);
    bool moved = !(c.from == c.to);
    EXPECT_EQ(console.cell(c.to.row, c.to.col) & 0xFF, moved ? ' ' : 'x');
  }
}

TEST(Console, ClearTakesTheStatusRowsToo) {
  FakeConsole console;
  console.moveCursor(25, 70);
  console.write("12:00");
  console.moveCursor(10, 10);
  console.clear();
  EXPECT_EQ(console.text(25, 70, 5), "     ");
  EXPECT_EQ(console.cursor(), (CursorPos{1, 1}));
}

TEST(NullConsole, ShadowFollowsKeyboardStaysEmpty) {
  NullConsole console;
  console.write("\x1b[2;3Hhello");
  EXPECT_EQ(console.cell(2, 3) & 0xFF, 'h');
  EXPECT_FALSE(console.hasTerminal());
  EXPECT_EQ(console.keyboardFd(), -1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(console.readKey(), "");
  EXPECT_FALSE(console.waitForKey(1000));  // at once: there is nothing to wait for
}

// libvterm keeps 16 parameters of a control sequence and wrote past them on more: a screen
// file's "ESC [ ;;;...m" brought the door down. The terminal still gets every byte.
TEST(Console, SequenceWithManyParametersIsCut) {
  FakeConsole console;
  const std::string semicolons = "\x1b[" + std::string(40, ';') + "mA";
  const std::string colons = "\x1b[1" + std::string(40, ':') + "mB";
  console.write(semicolons);
  console.write(colons);
  // Seventeen parameters, split between writes: 14 zeros, bright, yellow, blue background.
  console.write("\x1b[");
  for (int i = 0; i < 14; ++i) console.write("0;");
  console.write("1;33;44mC\x1b[0m");
  EXPECT_EQ(console.text(1, 1, 3), "ABC");
  EXPECT_EQ(console.attr(1, 3), 0x0E);  // the 17th, the blue background, was cut
  EXPECT_EQ(console.output().substr(0, semicolons.size() + colons.size()), semicolons + colons);
}

// libvterm's REP repeated "the last glyph" for ever when nothing had been written yet.
TEST(Console, RepeatBeforeAnyTextEnds) {
  FakeConsole console;
  console.write("\x1b[5b");
  console.write("\x1b[HA\x1b[2b");
  EXPECT_EQ(console.text(1, 1, 4), "AAA ");
}

// The shadow's model is made when first read, or once enough bytes wait for it: read after every
// write or only at the end, the screen comes out the same, whatever the writes were split into.
TEST(Console, ScreenReadLateIsTheScreenReadAllAlong) {
  std::vector<std::string> writes = {"\x1b[25;1Hbelow the window\x1b[H"};
  for (int i = 1; i <= 1000; ++i) {  // well past what the shadow keeps waiting
    const std::string n = std::to_string(i);
    writes.push_back("\x1b[1;3" + std::to_string(i % 8) + ";4" + std::to_string((i / 8) % 8) + "m");
    writes.push_back("row " + n + " \xdb\xb0");
    writes.push_back(i % 3 == 0 ? "\x1b[" : "\r\n");  // a sequence split between writes
    if (i % 3 == 0) writes.push_back("0m\r\n");
  }
  writes.push_back("\x1b[5;7Hend\x1b[1;36;41m");
  for (const std::size_t readFrom : {std::size_t{0}, writes.size() / 2, writes.size()}) {
    FakeConsole early;
    FakeConsole late;
    for (std::size_t i = 0; i < writes.size(); ++i) {
      early.write(writes[i]);
      late.write(writes[i]);
      const CursorPos atEarly = early.cursor();
      if (i >= readFrom) {
        EXPECT_EQ(late.cursor(), atEarly) << i;
      }
    }
    EXPECT_EQ(late.cells(), early.cells()) << readFrom;
    EXPECT_EQ(late.paint(), early.paint()) << readFrom;  // the writing colour and the cursor too
    EXPECT_EQ(late.text(22, 1, 8), "row 1000");          // on the window's last row but the new one
    EXPECT_EQ(late.text(21, 1, 7), "row 999");
    EXPECT_EQ(late.text(25, 1, 16), "below the window");
    EXPECT_EQ(late.cell(5, 7), 0x5800 | 'e');  // bright black on magenta, row 1000's colour
  }
}

TEST(Console, AttributeSequence) {
  const std::pair<std::uint8_t, const char*> cases[] = {{0x07, "\x1b[0;37;40m"},
                                                        {0x1E, "\x1b[0;1;33;44m"},
                                                        {207, "\x1b[0;1;5;37;41m"},
                                                        {0xF0, "\x1b[0;5;30;47m"}};
  for (const auto& [attr, seq] : cases) EXPECT_EQ(attributeSequence(attr), seq) << int(attr);
}

// The paint of a screen, fed to another console as a watcher's terminal would get it, gives the
// same cells, cursor, writing colour and text window.
TEST(Console, PaintGivesTheWholeScreenBack) {
  NullConsole door;
  door.setColor(14, 4);
  door.write("\x1b[2;3HHello \xdb\xb0");
  door.setWindow(1, 25);
  door.drawCell(25, 80, 'Z', 0x9E);  // the last cell, blinking yellow on blue
  door.moveCursor(24, 1);
  door.writeGlyphs("\x18\x19");
  door.setWindow(1, 23);
  door.setColor(10, 0);
  door.moveCursor(7, 9);
  door.showCursor(false);
  FakeConsole watcher;
  watcher.write("\x1b[5;5Hleft over \x1b[44m");  // what the watcher showed before
  watcher.writeUtf8(door.paint());
  EXPECT_EQ(watcher.cells(), door.cells());
  EXPECT_EQ(watcher.cursor(), (CursorPos{7, 9}));
  // The writing colour and the text window hold for what comes next.
  watcher.writeUtf8("x\x1b[23;1H\r\n");
  door.write("x\x1b[23;1H\r\n");
  EXPECT_EQ(watcher.cells(), door.cells());
  EXPECT_EQ(watcher.cell(6, 9), 0x0A00 | 'x');  // in light green, scrolled up with rows 1-23
  EXPECT_EQ(watcher.cell(24, 1) & 0xFF, 24);    // the status rows stayed
  EXPECT_NE(watcher.takeOutput().find("\x1b[?25l"), std::string::npos);
}

}  // namespace
}  // namespace qz::platform
