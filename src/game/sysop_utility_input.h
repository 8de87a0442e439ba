// How the utility takes a typed answer, as a DOS console INPUT statement does: one number or one
// text item per prompt; what does not fit is refused ("Redo from start"). A form's questions are
// rows that one loop asks.
#pragma once

#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "game/plain_console.h"

namespace qz::game {

// Thrown at a prompt when the input has ended; the menu ends the utility then.
struct UtilityInputEnded {};

// One number; an empty answer is 0. Nothing for anything else (a letter, two items, a quote).
std::optional<float> numberAnswer(std::string_view answer);

// One text item: enclosed in double quotes (which are dropped, and may hold commas), or bare
// (blanks around it dropped, no comma). An empty answer is the empty text.
std::optional<std::string> textAnswer(std::string_view answer);

// The prompt, asked again after "Redo from start" until the answer is one number (one text item).
float askNumber(PlainConsole& screen, std::string_view prompt);
std::string askText(PlainConsole& screen, std::string_view prompt);

// One question of a form.
struct Question {
  int headingColor = 15;
  // Shown in headingColor before the prompt, which then comes in grey; a question without a
  // heading follows on from the one before.
  std::vector<std::string> heading{};
  std::string prompt{};
  // A text item, or a whole number from `least` to `most`; a number that is not is refused with
  // `refusal` (`refusalAbove` when it is whole but above `most`) and asked again.
  std::variant<std::string*, float*> into{};
  float least = 0;
  float most = std::numeric_limits<float>::infinity();
  std::string refusal{};
  std::string refusalAbove{};
  int emptyLinesAfter = 1;
};

// Each question in turn, its answer stored where it says.
void ask(PlainConsole& screen, std::span<const Question> questions);

}  // namespace qz::game
