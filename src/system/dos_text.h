// Case and blanks as the program's texts treat them: only a to z change case (names, words and
// paths are compared in capitals), and only the blank (code 32) is stripped.
#pragma once

#include <string>
#include <string_view>

namespace qz::platform {

std::string upperCase(std::string_view text);

// The text without blanks at its start, at its end, or at both ends.
std::string_view blanksTrimmed(std::string_view text);
std::string stripBlanks(std::string_view text);
std::string stripLeadingBlanks(std::string_view text);
std::string stripTrailingBlanks(std::string_view text);

}  // namespace qz::platform
