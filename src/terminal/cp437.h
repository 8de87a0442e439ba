// Code page 437, the PC's character set: what each byte looks like, in Unicode, and the way back.
// The door's bytes are CP437; a UTF-8 terminal needs them converted, and the shadow screen holds
// Unicode that has to come back as PC cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qz::platform {

// The glyph of a byte as the PC screen shows it (byte 0 is a blank, 24 to 27 are the arrows).
char32_t cp437Glyph(std::uint8_t byte);

// The byte whose glyph is `glyph`, or -1 when the PC character set has none.
int cp437FromGlyph(char32_t glyph);

// Appends the UTF-8 form of one code point.
void appendUtf8(std::string& out, char32_t glyph);

// Text for a UTF-8 terminal: control bytes (0 to 31) stay controls, so that the ANSI sequences
// and line ends in the text still act; every other byte becomes its glyph.
std::string cp437TextToUtf8(std::string_view bytes);

// Every byte as its glyph, control bytes included.
std::string cp437GlyphsToUtf8(std::string_view bytes);

// UTF-8 text (another console's screen, as its shadow is fed) for a terminal without UTF-8: the
// PC's byte for each character, controls kept, a glyph of a control byte as its look-alike, '?'
// for a character the PC has not. An incomplete character at the end is dropped.
std::string utf8TextToCp437(std::string_view utf8);

// The length of `utf8` without an incomplete character at its end (which the next bytes finish).
std::size_t completeUtf8Length(std::string_view utf8);

// Every byte as something a terminal without UTF-8 shows as a character: printable bytes stay,
// control bytes and 127 become an ASCII look-alike (the arrows ^ v > <, else a dot).
std::string cp437GlyphsToBytes(std::string_view bytes);

}  // namespace qz::platform
