/*
 * Turns arbitrary bytes into text that a terminal shows and does not act on. terminalText passes
 * printable ASCII and treats the rest by the terminal's encoding; fitColumns then cuts or pads its
 * result to a width. The overloads without `utf8` use the locale's answer, which is looked up once
 * and kept, so a later change of the environment has no effect.
 */
#include "terminal/terminal_text.h"

#include <cstdint>
#include <cstdio>

#include "terminal/console_terminal.h"
#include "terminal/cp437.h"

namespace qz::platform {

namespace {

bool continuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// The length of the whole, printable UTF-8 character at the start of `text`; 0 when there is
// none (an overlong form, a surrogate, a C1 control or a character cut short).
std::size_t printableUtf8Length(std::string_view text) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = at(0);
  std::size_t length = 0;
  unsigned char low = 0x80;  // the bounds of the second byte
  unsigned char high = 0xBF;
  // C0 and C1 could only start overlong forms. The narrower bounds below shut out further overlong
  // forms (E0, F0), surrogates (ED) and values above U+10FFFF (F4).
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    if (lead == 0xC2) low = 0xA0;  // U+0080 to U+009F are the C1 controls
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!continuation(at(i))) return 0;
  }
  return length;
}

bool printableAscii(unsigned char b) {
  return b >= 32 && b < 127;
}

bool environmentIsUtf8() {
  static const bool utf8 = localeIsUtf8();
  return utf8;
}

}  // namespace

std::string terminalText(std::string_view bytes, bool utf8) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (printableAscii(b)) {
      out += static_cast<char>(b);
      ++i;
    } else if (!utf8) {
      if (b < 128) {
        out += cp437GlyphsToBytes(bytes.substr(i, 1));
      } else {
        // 128 to 159 are the C1 controls on an 8-bit terminal; 0x9B, for one, starts a control
        // sequence.
        out += b < 160 ? '?' : static_cast<char>(b);
      }
      ++i;
    } else if (const std::size_t length = printableUtf8Length(bytes.substr(i)); length > 0) {
      out += bytes.substr(i, length);
      i += length;
    } else {
      // Not valid UTF-8, so the byte is shown as its PC glyph: a lone 0x81 becomes U+00FC. Only
      // one byte is consumed, as the next may start a good character.
      appendUtf8(out, cp437Glyph(b));
      ++i;
    }
  }
  return out;
}

std::string terminalText(std::string_view bytes) {
  return terminalText(bytes, environmentIsUtf8());
}

std::string fitColumns(std::string_view safeText, std::size_t width, bool utf8) {
  std::string out;
  std::size_t shown = 0;
  for (std::size_t i = 0; i < safeText.size(); ++i) {
    const bool starts = !utf8 || !continuation(static_cast<unsigned char>(safeText[i]));
    // Stopping at the start of the next character keeps the last one whole. The increment leaves
    // `shown` at width + 1, so no padding follows a cut.
    if (starts && shown++ == width) break;
    out += safeText[i];
  }
  if (shown < width) out.append(width - shown, ' ');
  return out;
}

std::string fitColumns(std::string_view safeText, std::size_t width) {
  return fitColumns(safeText, width, environmentIsUtf8());
}

void reportProblem(std::string_view what) {
  // The newline is added after the conversion, which would otherwise turn it into a visible
  // character.
  const std::string line = "qzlotto: " + terminalText(what) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace qz::platform
