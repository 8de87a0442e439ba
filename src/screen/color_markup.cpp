/*
 * Turns colour mark-up into ANSI colour sequences, while a plain copy of the same text loses its
 * mark-up characters and so shows the visible length. The plain copy goes through StripModifiers
 * first; applyMarkup then works on both strings, pair by pair from the left.
 */
#include "screen/color_markup.h"

#include <string_view>

#include "screen/ansi_color.h"

namespace qz {

namespace {

constexpr std::string_view kReset = "\x1b[0m";

bool isModifier(char ch) {
  return ch == '*' || ch == '%';
}

// The position of the next delimiter from `from` on that has a partner further on, with the
// partner's position; npos when there is none.
std::size_t findPair(const std::string& text, std::size_t from, std::size_t& partner) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (markupColor(text[i]) < 0) continue;
    partner = text.find(text[i], i + 1);
    // A delimiter without a partner is passed over and stays in the text: "a^b@c@" gives 3 with
    // partner 5.
    if (partner != std::string::npos) return i;
  }
  return std::string::npos;
}

void removeFirstTwo(std::string& plain, char delimiter) {
  for (int n = 0; n < 2; ++n) {
    std::size_t at = plain.find(delimiter);
    // StripModifiers may have taken the opening delimiter already: "*^hi^" arrives here as "hi^"
    // and ends as "hi".
    if (at == std::string::npos) return;
    plain.erase(at, 1);
  }
}

// Always in colour: a caller without colour is sent the plain text instead.
std::string colouredPart(std::int16_t fg, std::int16_t bg, std::string_view text, bool blink) {
  std::string part = ansiColorParts(fg, bg).joined();
  part += text;
  if (blink) applyBlink(part, fg);
  return part;
}

}  // namespace

int markupColor(char ch) {
  switch (ch) {
    case '@':
      return 11;
    case '^':
      return 12;
    case '|':
      return 13;
    case '{':
      return 14;
    case '}':
      return 15;
    case '~':
      return 9;
    case '`':
      return 10;
    default:
      return -1;
  }
}

std::string StripModifiers(std::string plain) {
  std::size_t k = plain.find_first_of("*%");
  if (k == std::string::npos) return plain;
  for (; k < plain.size(); ++k) {
    // Tested before the two-character form, which would not match at the first modifier of "*%^"
    // and would leave it in the text.
    if (k + 2 < plain.size() && isModifier(plain[k]) && isModifier(plain[k + 1]) &&
        plain[k] != plain[k + 1] && markupColor(plain[k + 2]) >= 0) {
      plain.erase(k, 3);
    }
    if (k + 1 < plain.size() && isModifier(plain[k]) && markupColor(plain[k + 1]) >= 0) {
      plain.erase(k, 2);
    }
  }
  return plain;
}

void applyMarkup(std::string& coloured, std::string& plain, std::int16_t fg, std::int16_t bg,
                 bool blink) {
  std::size_t j = 0;
  // The search resumes inside the four bytes of the reset just inserted, as keep is at most two
  // below i, so pairs within or after the stretch are still found.
  for (std::size_t i = findPair(coloured, 0, j); i != std::string::npos;
       i = findPair(coloured, i + 1, j)) {
    char delimiter = coloured[i];
    int color = markupColor(delimiter);
    bool stretchBlinks = false;
    std::size_t keep = i;
    // Both modifiers together come first, or the nearer one alone would match and the other would
    // be shown. "*%{hi{" gives 14 - 8 = 6, blinking.
    if (i >= 2 && isModifier(coloured[i - 1]) && isModifier(coloured[i - 2]) &&
        coloured[i - 1] != coloured[i - 2]) {
      color -= 8;
      stretchBlinks = true;
      keep = i - 2;
    } else if (i >= 1 && coloured[i - 1] == '*') {
      color -= 8;
      keep = i - 1;
    } else if (i >= 1 && coloured[i - 1] == '%') {
      stretchBlinks = true;
      keep = i - 1;
    }
    std::string inner =
        colouredPart(static_cast<std::int16_t>(color), bg,
                     std::string_view(coloured).substr(i + 1, j - i - 1), stretchBlinks);
    // The reset ended the text's own colours, so the remainder has to set fg on bg again.
    std::string rest = colouredPart(fg, bg, std::string_view(coloured).substr(j + 1), blink);
    std::string next = coloured.substr(0, keep);
    next += kReset;
    next += inner;
    next += kReset;
    next += rest;
    coloured = std::move(next);
    removeFirstTwo(plain, delimiter);
  }
}

}  // namespace qz
