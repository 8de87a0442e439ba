// Text from outside (a caller's name, a file name, a path, a line another process sent) on the
// sysop's terminal or on standard error: nothing in it may act as a terminal command. It is shown
// as the status line shows a name, a byte at a time as its glyph.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qz::platform {

// `bytes` made safe for a terminal. For a UTF-8 terminal printable ASCII and every whole UTF-8
// character but the C1 controls stay, and every other byte (a control, 127, a byte of no whole
// character: a CP437 name's letters) becomes its PC glyph. For any other terminal printable
// ASCII and the bytes from 160 up stay, a control byte becomes its ASCII look-alike and the
// bytes 128 to 159 (the 8-bit controls) a '?'.
std::string terminalText(std::string_view bytes, bool utf8);
// As the locale of the environment says the terminal is.
std::string terminalText(std::string_view bytes);

// Safe text (terminalText's) cut, or filled with blanks, to `width` characters; a cut never
// splits a character.
std::string fitColumns(std::string_view safeText, std::size_t width, bool utf8);
std::string fitColumns(std::string_view safeText, std::size_t width);

// "qzlotto: ", `what` made safe and a line end, on standard error.
void reportProblem(std::string_view what);

}  // namespace qz::platform
