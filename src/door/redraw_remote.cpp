/*
 * Clears the screen and repaints the text rows from ScreenBuf, gathering equally coloured
 * neighbours into runs that never cross a row.
 */
#include <string>

#include "door/sysop_key.h"
#include "door/visit.h"
#include "screen/display.h"
#include "screen/screen_state.h"
#include "screen/text_attr.h"

namespace qz {

namespace {

constexpr int kCols = 80;
constexpr int kTextCells = 23 * kCols;  // the status rows are the sysop's only

struct RunColors {
  i16 fg = 0;
  i16 bg = 0;
  i16 blink = 0;
  bool operator==(const RunColors&) const = default;
};

RunColors colorsOf(std::uint16_t cell) {
  const CellColors colors = UnpackAttr(static_cast<std::uint8_t>(cell >> 8));
  // A foreground of 16 or more carries the blink: 28 becomes colour 12, blinking.
  const bool blink = colors.fg >= 16;
  return {static_cast<i16>(blink ? colors.fg - 16 : colors.fg), colors.bg, static_cast<i16>(blink)};
}

void show(Visit& v, const std::string& text, const RunColors& c, bool newline) {
  Display(v, text,
          {.fg = Color::fromNumber(c.fg),
           .bg = Color::fromNumber(c.bg),
           .blink = c.blink != 0,
           .newline = newline});
}

}  // namespace

void RedrawRemote(Visit& v) {
  ClearScreen(v, 0);
  RunColors current = colorsOf(v.screen.ScreenBuf[0]);
  std::string run;
  for (int i = 0; i < kTextCells; ++i) {
    const std::uint16_t cell = v.screen.ScreenBuf[static_cast<std::size_t>(i)];
    const char ch = static_cast<char>(cell & 0xFF);
    const RunColors colors = colorsOf(cell);
    if (colors == current) {
      run += ch;
    } else {
      // The old run goes out in its own colours, then the changed cell alone; the new run starts
      // with the cell after it.
      show(v, run, current, false);
      show(v, std::string(1, ch), colors, false);
      run.clear();
      current = colors;
    }
    if ((i + 1) % kCols == 0) {
      // The run is empty when column 80 changed colour, yet the row still needs its line break.
      // Row 23 gets none.
      show(v, run, current, i + 1 != kTextCells);
      run.clear();
    }
  }
}

}  // namespace qz
