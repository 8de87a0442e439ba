// Colour mark-up inside displayed text: a stretch between two equal delimiters ("@", "^", "|",
// "{", "}", "~", "`") is shown in that delimiter's colour; "*" before it makes the colour dark,
// "%" makes it blink.
#pragma once

#include <cstdint>
#include <string>

namespace qz {

// The bright colour a delimiter stands for, or -1 for any other character.
int markupColor(char ch);

// Removes from the plain text every "*" or "%" (or both, in either order) that stands before a
// delimiter, together with that delimiter.
std::string StripModifiers(std::string plain);

// Interprets the colour pairs of `coloured` (which begins with the 10-byte colour sequence of
// fg on bg) and takes their delimiters out of `plain`.
void applyMarkup(std::string& coloured, std::string& plain, std::int16_t fg, std::int16_t bg,
                 bool blink);

}  // namespace qz
