#include "terminal/terminal_text.h"

#include <gtest/gtest.h>

namespace qz::platform {
namespace {

TEST(TerminalText, NothingATerminalWouldActOnComesThrough) {
  struct Case {
    const char* bytes;
    const char* utf8;   // for a UTF-8 terminal
    const char* other;  // for any other
  };
  const Case cases[] = {
      {"JOHN DOE", "JOHN DOE", "JOHN DOE"},
      // A title, a bell, a clear, DEL: each control byte shown as its glyph.
      {"\x1b]0;T\x07\x1b[2J\x7f", "\u2190]0;T\u2022\u2190[2J\u2302", "<]0;T.<[2J."},
      {"\r\n\t", "\u266a\u25d9\u25cb", "..."},
      // A CP437 name's letters, and UTF-8 that is whole.
      {"M\x9aLLER", "M\u00dcLLER", "M?LLER"},
      {"M\xc3\xbcller", "M\u00fcller", "M\xc3\xbcller"},
      // An 8-bit CSI, and the C1 control in its UTF-8 form: never as they are.
      {"\x9b"
       "2J",
       "\u00a2"
       "2J",
       "?2J"},
      {"\xc2\x9b"
       "2J",
       "\u252c\u00a2"
       "2J",
       "\xc2?2J"},
      // Overlong forms, a surrogate and a character cut short: byte by byte.
      {"\xc0\xaf", "\u2514\u00bb", "\xc0\xaf"},
      {"\xed\xa0\x80", "\u03c6\u00e1\u00c7", "\xed\xa0?"},
      {"a\xe2\x86", "a\u0393\u00e5", "a\xe2?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminalText(c.bytes, true), c.utf8) << c.bytes;
    EXPECT_EQ(terminalText(c.bytes, false), c.other) << c.bytes;
  }
}

TEST(TerminalText, ColumnsAreCharactersAndACutSplitsNone) {
  const std::string safe = terminalText("AB\x1b[2J", true);
  EXPECT_EQ(fitColumns(safe, 3, true), "AB\u2190");
  EXPECT_EQ(fitColumns(safe, 7, true), "AB\u2190[2J ");
  EXPECT_EQ(fitColumns(terminalText("\xc3\xbc\xc3\xbc", true), 1, true), "\u00fc");
  EXPECT_EQ(fitColumns("\xe9t\xe9", 2, false), "\xe9t");
  EXPECT_EQ(fitColumns("", 2, false), "  ");
}

}  // namespace
}  // namespace qz::platform
