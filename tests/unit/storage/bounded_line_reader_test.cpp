#include "storage/bounded_line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace qz::platform {
namespace {

using test::TempDir;

// Each line as its text, with "^" before one after the Ctrl-Z and "+" before a long one (its
// pieces joined).
std::vector<std::string> linesOf(const std::string& bytes, std::size_t longest = 8) {
  TempDir dir;
  dir.write("t.dat", bytes);
  BoundedLineReader reader("t.dat", longest);
  std::vector<std::string> lines;
  TextLine line;
  while (reader.next(line)) {
    std::string text = std::string(line.afterCtrlZ ? "^" : "") + (line.longLine ? "+" : "");
    text += line.text;
    EXPECT_TRUE(line.longLine || line.text.size() <= longest) << line.text;
    std::string_view piece;
    while (line.longLine && reader.nextPiece(piece)) text += piece;
    lines.push_back(text);
  }
  return lines;
}

using Lines = std::vector<std::string>;

TEST(BoundedLineReader, LineEndsCtrlZAndLongLines) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a\r\nb\nc", {"a", "b", "c"}},
      {"a\rb\r\nc\r", {"a", "b", "c"}},  // a lone CR ends a line like CR LF
      {"a\r\r\nb", {"a", "", "b"}},      // CR, then CR LF
      {"\r\n\n\r", {"", "", ""}},
      {"a\r\n\x1a", {"a"}},  // nothing after the Ctrl-Z
      {"a\r\nb\x1a"
       "c\r\nd\r\n",
       {"a", "b", "^c", "^d"}},
      {"a\x1a\x1a"
       "b\x1a\r\n",
       {"a",
        "^\x1a"
        "b\x1a"}},  // only the first Ctrl-Z counts
      {"a\r\x1a"
       "b",
       {"a", "^b"}},
      {"\x1a", {}},
      {"123456789\r\nab", {"+123456789", "ab"}},  // over the bound: in pieces
      {"12345678\r\n", {"12345678"}},
      {"123456789", {"+123456789"}},
      {"1234567890\r1234\x1a"
       "5678901234",
       {"+1234567890", "1234", "^+5678901234"}},
  };
  for (const auto& c : cases) EXPECT_EQ(linesOf(c.bytes), c.lines) << c.bytes;
}

// Line ends and the Ctrl-Z that fall on the edge of the 64 kB buffer, and a line far longer
// than the buffer, read whole in pieces; the rest of a long line nobody read is passed over.
TEST(BoundedLineReader, BufferEdgesAndAHugeLine) {
  const std::string full(4000, 'x');
  for (std::size_t at = 65530; at <= 65540; ++at) {  // past the first buffer, by a few bytes
    std::string bytes;
    while (bytes.size() + full.size() + 2 < at) bytes += full + "\r\n";
    bytes += std::string(at - bytes.size() - 1, 'y');
    const Lines lines = linesOf(bytes +
                                    "\r\nb\rc\x1a"
                                    "d",
                                4096);
    ASSERT_GE(lines.size(), 3u) << at;
    EXPECT_EQ(lines[lines.size() - 4], std::string(at - bytes.rfind('\n') - 2, 'y')) << at;
    EXPECT_EQ(Lines(lines.end() - 3, lines.end()), (Lines{"b", "c", "^d"})) << at;
  }
  const std::string huge(1000000, 'h');
  EXPECT_TRUE(linesOf("a\n" + huge + "\r\nb\n", 4096) == (Lines{"a", "+" + huge, "b"}));
  EXPECT_TRUE(linesOf(huge + "\r" + huge, 4096) == (Lines{"+" + huge, "+" + huge}));
  TempDir dir;
  dir.write("t.dat", huge + "\r\nlast\r\n");
  BoundedLineReader reader("t.dat", 4096);
  TextLine line;
  ASSERT_TRUE(reader.next(line));
  EXPECT_TRUE(line.longLine);
  ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(line.text, "last");
  EXPECT_EQ(reader.lineNumber(), 2);
  EXPECT_FALSE(reader.next(line));
}

TEST(BoundedLineReader, AMissingFileIsEmptyAndTheCtrlZLineIsCounted) {
  TempDir dir;
  BoundedLineReader missing("none.dat", 10);
  TextLine line;
  EXPECT_FALSE(missing.next(line));
  dir.write("t.dat",
            "a\r\n\r\nb\x1a"
            "c\r\n");
  BoundedLineReader reader("T.DAT", 10);
  while (reader.next(line)) {
  }
  EXPECT_EQ(reader.ctrlZLine(), 3);
  EXPECT_EQ(reader.lineNumber(), 4);
  dir.write("t.dat",
            "a\r\n\x1a"
            "b\r\n");
  BoundedLineReader atLineStart("t.dat", 10);
  ASSERT_TRUE(atLineStart.next(line));
  ASSERT_TRUE(atLineStart.next(line));
  EXPECT_EQ(line.text, "b");
  EXPECT_EQ(atLineStart.lineNumber(), 2);
  EXPECT_EQ(atLineStart.ctrlZLine(), 2);
}

}  // namespace
}  // namespace qz::platform
