// The standard PC 8x8 character font, characters 0 to 127: eight rows a glyph, top row first,
// the most significant bit the leftmost column.
#pragma once

#include <array>
#include <cstdint>

namespace qz {

extern const std::array<std::array<std::uint8_t, 8>, 128> kPcFont8x8;

}  // namespace qz
