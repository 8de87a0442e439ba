/*
 * Reads a door's start options from one text or from split arguments. Both ways end in wordsOf(),
 * which scans a list of words and sets the flags; the full line is added afterwards by the caller.
 * Words are compared in upper case, but the configuration path and the connect address keep their
 * own spelling.
 */
#include "door/command_line.h"

#include <string_view>
#include <vector>

#include "dropfile/drop_lines.h"
#include "storage/files.h"
#include "system/dos_text.h"

namespace qz {

namespace {

constexpr std::string_view kConnectWord = "CONNECT=";

std::vector<std::string> blankSeparatedWords(const std::string& text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while ((start = text.find_first_not_of(' ', start)) != std::string::npos) {
    std::size_t end = text.find(' ', start);
    words.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    // After the last word this is npos, from which the next search finds nothing, ending the loop.
    start = end;
  }
  return words;
}

bool isDigits(const std::string& text, std::size_t from) {
  // Makes a bare "/" no number.
  if (from >= text.size()) return false;
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

DoorCommandLine wordsOf(const std::vector<std::string>& words) {
  DoorCommandLine result;
  // The first word is also scanned below like the others, so a line of just LOCAL sets both the
  // path and the flag.
  if (!words.empty()) result.configPath = words.front();
  bool irqWord = false;
  bool slashOrStar = false;
  for (const std::string& written : words) {
    const std::string word = platform::upperCase(written);
    if (word == "LOCAL") result.local = true;
    if (word == "FD") result.fossil = true;
    if (word == "UTF8") result.utf8 = true;
    // "/5" names interrupt line 5; only its first digit counts, as it always did.
    if (word[0] == '/' && isDigits(word, 1) && result.irqDigit < 0) result.irqDigit = word[1] - '0';
    if (word == "/" || word == "*") slashOrStar = true;
    if (word == "/%IRQ%" || word == "*%IRQ%") irqWord = slashOrStar = true;
    if (word == "%IRQ%") irqWord = true;
    if (word.rfind(kConnectWord, 0) == 0) {
      result.connect = true;
      result.connectAddress = written.substr(kConnectWord.size());
    }
  }
  // The two parts may be separate words in either order: "/ %IRQ%" counts, "%IRQ%" alone does not.
  result.irqFromEnvironment = irqWord && slashOrStar;
  return result;
}

std::string joined(const std::vector<std::string>& arguments) {
  std::string line;
  for (std::size_t i = 0; i < arguments.size(); ++i) line += (i > 0 ? " " : "") + arguments[i];
  return line;
}

}  // namespace

DoorCommandLine parseDoorCommandLine(const std::string& commandLine) {
  DoorCommandLine result = wordsOf(blankSeparatedWords(commandLine));
  result.line = commandLine;
  return result;
}

DoorCommandLine parseDoorArguments(const std::vector<std::string>& arguments) {
  const std::string line = joined(arguments);
  // Without a blank in the path, joining and splitting again keeps it whole. A single argument
  // "a.cfg LOCAL" is split too, unless a file has that very name.
  if (arguments.empty() || arguments.front().find(' ') == std::string::npos ||
      (arguments.size() == 1 && !platform::fileExists(arguments.front()))) {
    return parseDoorCommandLine(line);
  }
  std::vector<std::string> words{arguments.front()};
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    // Later arguments are still split, so "LOCAL FD" passed as one gives two words.
    for (std::string& word : blankSeparatedWords(arguments[i])) words.push_back(std::move(word));
  }
  DoorCommandLine result = wordsOf(words);
  result.line = line;
  return result;
}

}  // namespace qz
