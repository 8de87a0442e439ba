#include "game/mode.h"

#include <algorithm>
#include <optional>

#include "system/dos_text.h"

namespace qz::game {

std::string commandLineOf(int argc, const char* const* argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

namespace {

constexpr char kWatchWord[] = "WATCH";
constexpr std::size_t kMaxNodeDigits = 5;

std::string modeWords(const std::string& commandLine) {
  return platform::upperCase(
      commandLine.substr(std::min(commandLine.find_first_not_of(' '), commandLine.size())));
}

// "WATCH" -> "", "WATCH 12" -> "12"; nullopt for anything else.
std::optional<std::string> watchArgument(const std::string& words) {
  const std::size_t length = sizeof kWatchWord - 1;
  if (words.compare(0, length, kWatchWord) != 0) return std::nullopt;
  if (words.size() == length) return std::string();
  const std::string digits = words.substr(length + 1);
  if (words[length] != ' ' || digits.empty() || digits.size() > kMaxNodeDigits ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return digits;
}

}  // namespace

Mode chooseMode(const std::string& commandLine) {
  const std::string words = modeWords(commandLine);
  if (words == "UTILITY") return Mode::Utility;
  if (words == "LOTTO") return Mode::Lotto;
  if (words == "WHO") return Mode::Who;
  if (watchArgument(words)) return Mode::Watch;
  return Mode::Door;
}

int watchedNode(const std::string& commandLine) {
  const std::optional<std::string> digits = watchArgument(modeWords(commandLine));
  return digits && !digits->empty() ? std::stoi(*digits) : 0;
}

}  // namespace qz::game
