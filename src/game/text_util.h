// Small text helpers of the game's screens.
#pragma once

#include <string>

namespace qz::game {

std::string trimBlanks(const std::string& text);  // blanks removed at both ends
std::string upperCase(std::string text);          // a to z only

}  // namespace qz::game
