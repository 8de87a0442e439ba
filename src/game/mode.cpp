#include "game/mode.h"

#include <algorithm>

#include "platform/dos_text.h"

namespace qz::game {

std::string commandLineOf(int argc, const char* const* argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

Mode chooseMode(const std::string& commandLine) {
  std::string word = platform::upperCase(
      commandLine.substr(std::min(commandLine.find_first_not_of(' '), commandLine.size())));
  if (word == "UTILITY") return Mode::Utility;
  if (word == "LOTTO") return Mode::Lotto;
  return Mode::Door;
}

}  // namespace qz::game
