// The ANSI colour sequences of the 16 PC text colours, and the blink rule built on them.
#pragma once

#include <cstdint>
#include <string>

namespace qz {

struct ScreenVisit;

struct AnsiColorParts {
  std::string fg;  // ESC "[i;3c;" — always 7 bytes, the intensity digit third
  std::string bg;  // "4cm" — always 3 bytes
  std::string joined() const { return fg + bg; }
};

// The two parts for a colour pair; without colour (`color` false) always bright white on black.
AnsiColorParts ansiColorParts(int fg, int bg, bool color = true);

// The parts for the caller's colour setting: in colour only when colorGraphics is set.
AnsiColorParts AnsiColor(ScreenVisit& v, std::int16_t fg, std::int16_t bg);

// Makes a string that starts with a 10-byte colour sequence blink: its third byte becomes "5";
// for a bright colour (8 and up) a second copy of the sequence goes in front first, so the first
// copy keeps the intensity and the second adds the blinking.
void applyBlink(std::string& coloured, int fg);

}  // namespace qz
