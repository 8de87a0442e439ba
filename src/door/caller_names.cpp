/*
 * Rewrites the caller's names in place into the spelling the visit uses and notes each change
 * beside the original. A name is converted as a whole or not at all: one malformed sequence leaves
 * its bytes as they are, apart from double quotes.
 */
#include "door/caller_names.h"

#include <algorithm>
#include <utility>

#include "terminal/cp437.h"

namespace qz {

namespace {

// Whole UTF-8 characters throughout (no overlong form, no surrogate, nothing past U+10FFFF),
// and at least one beyond ASCII.
bool isUtf8BeyondAscii(std::string_view text) {
  bool beyond = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    // The lead byte gives the length; 0 marks a stray continuation byte, or a lead that no valid
    // character has.
    const std::size_t need = b >= 0xF5 ? 0 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (need == 0 || i + need > text.size()) return false;
    // Keeps the lead's payload bits: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t glyph = b & (0x7F >> need);
    for (std::size_t k = 1; k < need; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      glyph = (glyph << 6) | (c & 0x3F);
    }
    const char32_t least = need == 2 ? 0x80 : need == 3 ? 0x800 : 0x10000;
    if (glyph < least || glyph > 0x10FFFF || (glyph >= 0xD800 && glyph <= 0xDFFF)) return false;
    beyond = true;
    i += need;
  }
  return beyond;
}

}  // namespace

std::string fittedName(std::string_view name) {
  std::string fitted =
      isUtf8BeyondAscii(name) ? platform::utf8TextToCp437(name) : std::string(name);
  std::replace(fitted.begin(), fitted.end(), '"', '\'');
  return fitted;
}

void fitCallerNames(CallerRecord& r) {
  for (std::string* name : {&r.userName, &r.firstName, &r.lastName, &r.aliasName}) {
    std::string fitted = fittedName(*name);
    // An unchanged name gets no entry in nameSpellings.
    if (fitted == *name) continue;
    // Both spellings are copied here, before the name is overwritten.
    r.nameSpellings.push_back({fitted, *name});
    *name = std::move(fitted);
  }
}

}  // namespace qz
