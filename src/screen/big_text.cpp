/*
 * Draws text as large letters on the local console, one character cell for each set pixel of an
 * 8x8 font. Cells under unset pixels are left as they were, and without a console nothing happens.
 */
#include "screen/big_text.h"

#include "screen/pc_font.h"
#include "screen/screen_io.h"
#include "screen/screen_visit.h"
#include "terminal/console.h"

namespace qz {

namespace {

constexpr std::uint8_t kFullBlock = 219;

}  // namespace

void BigText(ScreenVisit& v, std::string_view text, std::string_view fill, std::int16_t row,
             std::int16_t col, std::uint8_t attr) {
  platform::Console* console = localConsole(v);
  if (console == nullptr || text.empty()) return;
  auto ch = fill.empty() ? kFullBlock : static_cast<std::uint8_t>(fill.front());
  for (std::size_t k = 0; k < text.size(); ++k) {
    auto code = static_cast<std::uint8_t>(text[k]);
    // The font holds characters 0 to 127; others draw nothing.
    if (code >= kPcFont8x8.size()) continue;
    const auto& glyph = kPcFont8x8[code];
    // The position follows k, so a skipped character still leaves an 8-column gap; with col 5, the
    // third character starts at 21.
    int left = col + 8 * static_cast<int>(k);
    for (int r = 0; r < 8; ++r) {
      for (int b = 0; b < 8; ++b) {
        // The top bit of a glyph row is its leftmost pixel.
        if (glyph[r] & (0x80 >> b)) console->drawCell(row + r, left + b, ch, attr);
      }
    }
  }
}

}  // namespace qz
