/*
 * Translates PC colour numbers into fixed-length ANSI sequences, so that applyBlink() can edit
 * them by byte position.
 */
#include "screen/ansi_color.h"

#include "caller/caller_record.h"
#include "screen/screen_visit.h"

namespace qz {

namespace {

// Indexed by PC colour: the ANSI colour digit and the intensity.
constexpr char kAnsiDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

}  // namespace

AnsiColorParts ansiColorParts(int fg, int bg, bool color) {
  if (!color) return {"\x1b[1;37;", "40m"};
  AnsiColorParts parts;
  if (fg >= 0 && fg <= 14) {
    // For example, fg 12 is bright and 12 % 8 = 4 selects digit 1, giving ESC "[1;31;".
    parts.fg = std::string("\x1b[") + (fg >= 8 ? '1' : '0') + ";3" + kAnsiDigit[fg % 8] + ";";
  } else {
    // Colour 15 lands here too, as bright white is also the fallback.
    parts.fg = "\x1b[1;37;";
  }
  if (bg >= 1 && bg <= 7) {
    parts.bg = std::string("4") + kAnsiDigit[bg] + "m";
  } else {
    parts.bg = "40m";
  }
  return parts;
}

AnsiColorParts AnsiColor(ScreenVisit& v, std::int16_t fg, std::int16_t bg) {
  return ansiColorParts(fg, bg, v.caller.colorGraphics);
}

void applyBlink(std::string& coloured, int fg) {
  if (coloured.size() < 10) return;
  if (fg >= 8) {
    std::string copy = coloured.substr(0, 10);
    coloured.insert(0, copy);
    // Offset 12 is the intensity digit of the second copy: 10 bytes of the first, plus 2.
    coloured[12] = '5';
  } else {
    coloured[2] = '5';
  }
}

}  // namespace qz
