/*
 * Joins the program's arguments into one text and picks the run mode from it. The mode choice and
 * the node number split the text with the same helpers, so they agree on what follows the first
 * word.
 */
#include "game/mode.h"

#include <algorithm>
#include <utility>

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
constexpr char kWhoWord[] = "WHO";
constexpr std::size_t kMaxNodeDigits = 5;

std::string modeWords(const std::string& commandLine) {
  // On an empty or all-blank text the search finds nothing; capping the start at the text's size
  // then gives "" where substr would throw.
  return platform::upperCase(
      commandLine.substr(std::min(commandLine.find_first_not_of(' '), commandLine.size())));
}

// The first word and what follows its blank ("" when nothing does).
std::pair<std::string, std::string> firstWord(const std::string& words) {
  const std::size_t blank = words.find(' ');
  if (blank == std::string::npos) return {words, ""};
  return {words.substr(0, blank), words.substr(blank + 1)};
}

bool isNodeNumber(const std::string& digits) {
  // The length limit comes before stoi, so the value is at most 99999 and fits an int.
  return !digits.empty() && digits.size() <= kMaxNodeDigits &&
         std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
         std::stoi(digits) > 0;
}

}  // namespace

Mode chooseMode(const std::string& commandLine) {
  const std::string words = modeWords(commandLine);
  if (words == "UTILITY") return Mode::Utility;
  if (words == "LOTTO") return Mode::Lotto;
  const auto [first, rest] = firstWord(words);
  if (first == kWhoWord) return words == kWhoWord ? Mode::Who : Mode::WatchUsage;
  if (first == kWatchWord) {
    // "WATCH 12" passes, while "WATCH 0" and "WATCH 12 X" get the usage.
    return words == kWatchWord || isNodeNumber(rest) ? Mode::Watch : Mode::WatchUsage;
  }
  return Mode::Door;
}

int watchedNode(const std::string& commandLine) {
  const std::string rest = firstWord(modeWords(commandLine)).second;
  // 0 means that no node was named, as a valid number is above zero.
  return isNodeNumber(rest) ? std::stoi(rest) : 0;
}

}  // namespace qz::game
