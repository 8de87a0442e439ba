// How the utility takes a typed answer, as a DOS console INPUT statement does: one number or one
// text item per prompt; what does not fit is refused ("Redo from start").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qz::game {

// One number; an empty answer is 0. Nothing for anything else (a letter, two items, a quote).
std::optional<float> numberAnswer(std::string_view answer);

// One text item: enclosed in double quotes (which are dropped, and may hold commas), or bare
// (blanks around it dropped, no comma). An empty answer is the empty text.
std::optional<std::string> textAnswer(std::string_view answer);

}  // namespace qz::game
