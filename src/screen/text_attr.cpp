/*
 * Converts between a pair of colours and a single attribute byte.
 */
#include "screen/text_attr.h"

namespace qz {

std::uint8_t PackAttr(std::int16_t fg, std::int16_t bg) {
  // Backgrounds from 8 up share bit 7 with blink: 7 on 9 gives 0x97, which unpacks as 23 on 1.
  int attr = ((bg & 15) << 4) | (fg & 15) | (fg >= 16 ? 0x80 : 0);
  return static_cast<std::uint8_t>(attr);
}

CellColors UnpackAttr(std::uint8_t attr) {
  return {static_cast<std::int16_t>((attr & 15) + ((attr & 0x80) ? 16 : 0)),
          static_cast<std::int16_t>((attr >> 4) & 7)};
}

}  // namespace qz
