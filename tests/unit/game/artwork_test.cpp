// The default screens as a caller sees them: each one rendered by libvterm from what the game
// sends, with the game's values written over it. Only the cells of the game's fields (and the
// prompt row) may differ from the bare screen, so no value covers a label; each value stands at
// its row and column. QZ_PRINT_SCREENS=1 prints every rendered screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/door_visit.h"
#include "game/lotto_state.h"
#include "storage/files.h"
#include "support/door_harness.h"
#include "support/game_dir.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"

namespace qz::game {
namespace {

using test::VtermScreen;

struct Cell {
  int row, col;
  bool operator<(const Cell& o) const { return row != o.row ? row < o.row : col < o.col; }
};

// Cells the game may write: a run on one row, or whole rows.
struct Fields {
  std::set<Cell> cells;
  Fields& run(int row, int col, int width) {
    for (int c = col; c < col + width; ++c) cells.insert({row, c});
    return *this;
  }
  Fields& rows(std::initializer_list<int> rows) {
    for (int r : rows) run(r, 1, 80);
    return *this;
  }
};

struct Expected {
  int row, col;
  std::string text;
};

struct Screen {
  const char* file;
  const char* key;  // typed after the screen is captured
  Fields fields;
  std::vector<Expected> values;
};

std::vector<Screen> screens() {
  Fields menu;
  for (int r = 17; r <= 21; ++r) menu.run(r, 37, 4).run(r, 53, 4);
  menu.run(19, 64, 2).run(10, 47, 5).run(11, 60, 5).run(12, 37, 5).run(20, 13, 5);
  Fields results;
  for (int i = 0; i < 6; ++i) results.run(10, 19 + 7 * i, 3);
  for (int m = 0; m < 7; ++m) results.run(12 + m, 51, 6);
  results.rows({20});
  return {
      {"lot1.dat",
       "\r",
       Fields().run(13, 57, 6).run(16, 60, 6).run(20, 58, 6).rows({23}),
       {{13, 57, " 42"}, {16, 60, " 100"}, {20, 58, " 3"}}},
      {"lot4.dat", "v", menu, {{10, 47, " 49"}, {11, 60, " 5"}, {12, 37, " 5"}}},
      {"lot3.dat",
       "n",
       results,
       {{10, 19, " 3"}, {10, 26, " 14"}, {10, 54, " 41"}, {12, 51, " 5"}, {16, 51, " 1"}}},
      {"lot4.dat", "s", menu, {}},
      {"lot5.dat",
       "\r",
       Fields().rows({10, 11, 14, 15, 18, 19, 23}),
       {{10, 28, "A free week of downloads"}, {19, 34, "for all six!"}}},
      {"lot4.dat", "h", menu, {}},
      {"lot6.dat", "\r", Fields().rows({23}), {}},
      {"lot7.dat", "\r", Fields().rows({23}), {}},
      {"lot8.dat", "\r", Fields().rows({23}), {}},
      {"lot4.dat", "w", menu, {}},
      {"lot9.dat", "n", Fields().rows({10}), {}},
      {"lot4.dat", "q", menu, {}},
      {"lot10.dat", "y", Fields().rows({10, 14}), {}},
  };
}

// The screen file alone, as it reaches a cleared terminal: its lines joined into one block.
void renderBare(VtermScreen& term, const std::string& file) {
  std::string joined = "\x1b[2J\x1b[H";
  for (const auto& line : platform::splitTextLines(platform::readFile(file))) joined += line;
  term.feed(joined);
}

// The cells the game itself wrote after the screen file: what it sent from there on, rendered
// over two screens full of different letters; a cell it wrote reads the same on both.
std::set<Cell> writtenCells(const std::string& sent, const std::string& file) {
  std::string joined;
  for (const auto& line : platform::splitTextLines(platform::readFile(file))) joined += line;
  const std::size_t at = sent.rfind(joined);
  if (at == std::string::npos) return {};
  const std::string tail = sent.substr(at + joined.size());
  VtermScreen a(VtermScreen::Charset::Cp437, 24, 80);
  VtermScreen b(VtermScreen::Charset::Cp437, 24, 80);
  for (int r = 1; r <= 23; ++r) {
    const std::string home = "\x1b[" + std::to_string(r) + ";1H";
    a.feed(home + std::string(80, 'a'));
    b.feed(home + std::string(80, 'b'));
  }
  a.feed(tail);
  b.feed(tail);
  std::set<Cell> cells;
  for (int r = 1; r <= 23; ++r) {
    for (int c = 1; c <= 80; ++c) {
      if (a.glyph(r, c) == b.glyph(r, c)) cells.insert({r, c});
    }
  }
  return cells;
}

// Everything the game writes lands on cells the art leaves blank, and no character of it
// touches the art on its left or right: a value keeps clear of its box's borders.
void expectFreeCells(const std::string& sent, const std::string& file) {
  VtermScreen bare(VtermScreen::Charset::Cp437, 24, 80);
  renderBare(bare, file);
  VtermScreen shown(VtermScreen::Charset::Cp437, 24, 80);
  shown.feed(sent);
  const std::set<Cell> written = writtenCells(sent, file);
  ASSERT_FALSE(written.empty());
  for (const Cell& cell : written) {
    EXPECT_EQ(bare.glyph(cell.row, cell.col), U' ')
        << "written over the art at row " << cell.row << " col " << cell.col;
    if (shown.glyph(cell.row, cell.col) == U' ') continue;
    for (int side : {-1, 1}) {
      const Cell next{cell.row, cell.col + side};
      if (next.col < 1 || next.col > 80 || written.count(next)) continue;
      EXPECT_EQ(bare.glyph(next.row, next.col), U' ')
          << "touches the art at row " << next.row << " col " << next.col;
    }
  }
}

std::string dump(const VtermScreen& term) {
  std::string out;
  for (int r = 1; r <= 23; ++r) out += term.text(r) + "\n";
  return out;
}

TEST(Artwork, EveryValueSitsInItsFieldAndCoversNoLabel) {
  test::TempDir dir;
  test::writeGameDirectory(dir);
  dir.write("DOOR.SYS", test::doorSysFor("John Doe", "COM0:STDIO"));
  test::BasicDoorHarness<GameVisit> door;
  auto& v = door.v;

  // One screen a second: capture what the caller sees just before typing the screen's key.
  std::map<int, std::string> captured;
  const auto list = screens();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::int64_t at = 1000 * static_cast<std::int64_t>(i + 1);
    door.clock.at(at - 100, [&, i] { captured[static_cast<int>(i)] = door.line.sent(); });
    door.type(list[i].key, at);
  }
  EXPECT_EQ(door.run([&] { doorVisit(v, "qzlotto.cfg FD"); }), 0);

  const bool print = std::getenv("QZ_PRINT_SCREENS") != nullptr;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Screen& s = list[i];
    SCOPED_TRACE(s.file);
    ASSERT_TRUE(captured.count(static_cast<int>(i)));
    VtermScreen shown(VtermScreen::Charset::Cp437, 24, 80);
    shown.feed(captured[static_cast<int>(i)]);
    VtermScreen bare(VtermScreen::Charset::Cp437, 24, 80);
    renderBare(bare, s.file);
    if (print) std::cout << "=== " << s.file << "\n" << dump(shown);
    for (int r = 1; r <= 23; ++r) {
      for (int c = 1; c <= 80; ++c) {
        if (s.fields.cells.count({r, c})) continue;
        EXPECT_EQ(shown.glyph(r, c), bare.glyph(r, c)) << "row " << r << " col " << c;
        // A blank shows only its background; the foreground of a cleared cell does not matter.
        const int mask = bare.glyph(r, c) == U' ' ? 0x70 : 0xFF;
        EXPECT_EQ(shown.attr(r, c) & mask, bare.attr(r, c) & mask) << "row " << r << " col " << c;
      }
    }
    for (const auto& v : s.values) {
      EXPECT_EQ(shown.text(v.row, v.col, static_cast<int>(v.text.size())), v.text)
          << "at " << v.row << "," << v.col;
    }
    expectFreeCells(captured[static_cast<int>(i)], s.file);
  }
  // The goodbye texts after Y at the quit question, over the quit screen.
  SCOPED_TRACE("goodbye");
  expectFreeCells(door.line.sent(), "lot10.dat");
}

}  // namespace
}  // namespace qz::game
