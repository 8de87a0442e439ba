/*
 * Trims and upper-cases text without regard to locale: only spaces count as blanks.
 */
#include "game/text_util.h"

namespace qz::game {

std::string trimBlanks(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  // Without this return, substr would throw on an all-blank text.
  if (first == std::string::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string upperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace qz::game
