/*
 * Turns typed lines into numbers or texts and fills a form's variables with them. askUntil prompts
 * through answerLine and hands the line to a parser, whose empty optional means asking again. ask
 * takes the questions in order and writes through the pointer each one holds, so that pointer must
 * be set beforehand. The end of the input leaves every loop as an exception, and answers stored by
 * then stay stored.
 */
#include "game/sysop_utility_input.h"

#include <cmath>

#include "gamedata/text_record.h"
#include "system/dos_text.h"

namespace qz::game {

namespace {

std::string answerLine(PlainConsole& screen, std::string_view prompt) {
  screen.write(prompt);
  auto line = screen.readLine();
  if (!line) throw UtilityInputEnded{};
  return *line;
}

template <class Answer>
auto askUntil(PlainConsole& screen, std::string_view prompt, Answer answer) {
  for (;;) {
    if (auto value = answer(answerLine(screen, prompt))) return *value;
    screen.line("Redo from start");
  }
}

float askWhole(PlainConsole& screen, const Question& question) {
  for (;;) {
    float value = askNumber(screen, question.prompt);
    // With least 1 and most 99, 2.5 and 0 fail here and get `refusal`; 100 passes here and gets
    // `refusalAbove`.
    const bool atLeast = std::floor(value) == value && value >= question.least;
    if (atLeast && value <= question.most) return value;
    screen.line(atLeast ? question.refusalAbove : question.refusal);
  }
}

}  // namespace

std::optional<float> numberAnswer(std::string_view answer) {
  answer = platform::blanksTrimmed(answer);
  // Askers with a `least` above 0 therefore still refuse a bare Return.
  if (answer.empty()) return 0.0f;
  return gamedata::parseNumber(answer);
}

std::optional<std::string> textAnswer(std::string_view answer) {
  answer = platform::blanksTrimmed(answer);
  if (!answer.empty() && answer.front() == '"') {
    std::size_t close = answer.find('"', 1);
    // An unclosed quote takes the rest of the line, commas included.
    if (close == std::string_view::npos) return std::string(answer.substr(1));
    if (close + 1 != answer.size()) return std::nullopt;  // something after the closing quote
    // For "A, B" in quotes, close is 5, so four characters from index 1 remain.
    return std::string(answer.substr(1, close - 1));
  }
  if (answer.find(',') != std::string_view::npos) return std::nullopt;
  return std::string(answer);
}

float askNumber(PlainConsole& screen, std::string_view prompt) {
  return askUntil(screen, prompt, numberAnswer);
}

std::string askText(PlainConsole& screen, std::string_view prompt) {
  return askUntil(screen, prompt, textAnswer);
}

void ask(PlainConsole& screen, std::span<const Question> questions) {
  for (const auto& question : questions) {
    if (!question.heading.empty()) {
      screen.color(question.headingColor, 0);
      for (const auto& text : question.heading) screen.line(text);
      screen.color(7, 0);
    }
    if (auto* text = std::get_if<std::string*>(&question.into)) {
      **text = askText(screen, question.prompt);
    } else {
      *std::get<float*>(question.into) = askWhole(screen, question);
    }
    for (int i = 0; i < question.emptyLinesAfter; ++i) screen.line();
  }
}

}  // namespace qz::game
