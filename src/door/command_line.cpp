#include "door/command_line.h"

#include <string_view>
#include <vector>

#include "dropfile/drop_lines.h"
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
    start = end;
  }
  return words;
}

bool isDigits(const std::string& text, std::size_t from) {
  if (from >= text.size()) return false;
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

}  // namespace

DoorCommandLine parseDoorCommandLine(const std::string& commandLine) {
  DoorCommandLine result;
  std::vector<std::string> words = blankSeparatedWords(commandLine);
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
  result.irqFromEnvironment = irqWord && slashOrStar;
  return result;
}

}  // namespace qz
