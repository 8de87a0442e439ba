/*
 * Works byte by byte without a locale, so tabs and accented letters pass through unchanged. The
 * results are copies, except that blanksTrimmed returns a view valid only while the caller's text
 * lives.
 */
#include "system/dos_text.h"

namespace qz::platform {

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string_view blanksTrimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  // Text that is empty or all blanks leaves here, before npos could enter the length below.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string stripBlanks(std::string_view text) {
  return std::string(blanksTrimmed(text));
}

std::string stripLeadingBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string stripTrailingBlanks(std::string_view text) {
  std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

}  // namespace qz::platform
