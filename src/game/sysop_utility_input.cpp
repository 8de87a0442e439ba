#include "game/sysop_utility_input.h"

#include "gamedata/text_record.h"
#include "platform/dos_text.h"

namespace qz::game {

std::optional<float> numberAnswer(std::string_view answer) {
  answer = platform::blanksTrimmed(answer);
  if (answer.empty()) return 0.0f;
  return gamedata::parseNumber(answer);
}

std::optional<std::string> textAnswer(std::string_view answer) {
  answer = platform::blanksTrimmed(answer);
  if (!answer.empty() && answer.front() == '"') {
    std::size_t close = answer.find('"', 1);
    if (close == std::string_view::npos) return std::string(answer.substr(1));
    if (close + 1 != answer.size()) return std::nullopt;  // something after the closing quote
    return std::string(answer.substr(1, close - 1));
  }
  if (answer.find(',') != std::string_view::npos) return std::nullopt;
  return std::string(answer);
}

}  // namespace qz::game
