// Large letters on the local console, drawn from the PC 8x8 font, for the error banners.
#pragma once

#include <cstdint>
#include <string_view>

namespace qz {

struct ScreenVisit;

// Draws `text` with its top left corner at (row, col): every set bit of a character's 8x8 glyph
// becomes a cell holding the first character of `fill` (a full block when `fill` is empty) in
// attribute `attr`; cells of clear bits stay as they are, and so do cells off the screen.
void BigText(ScreenVisit& v, std::string_view text, std::string_view fill, std::int16_t row,
             std::int16_t col, std::uint8_t attr);

}  // namespace qz
