// PC text attributes: blink bit 7, background bits 4-6 (4-7 when packed from 0-15), foreground
// bits 0-3.
#pragma once

#include <cstdint>

namespace qz {

struct CellColors {
  std::int16_t fg = 0;  // 16 and up: blinking
  std::int16_t bg = 0;
};

// The attribute byte for fg on bg; a foreground of 16 or more sets the blink bit.
std::uint8_t PackAttr(std::int16_t fg, std::int16_t bg);
// The colours of an attribute byte; blink comes back as 16 added to the foreground.
CellColors UnpackAttr(std::uint8_t attr);

}  // namespace qz
