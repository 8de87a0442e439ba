/*
 * Pins down the small helpers for drop-file text: numbers, clock times, splitting into lines and
 * cutting parts out of a string. They work on strings in memory, so no test here needs a file or a
 * clock. Odd input gives a defined value instead of an error, and the tables fix those values.
 * DropLines is also compared with platform::splitTextLines, so the two must change together.
 */
#include "dropfile/drop_lines.h"

#include <gtest/gtest.h>

#include "storage/files.h"

namespace qz::dropfile {
namespace {

TEST(NumericValue, LeadingNumberRounded) {
  struct Case {
    std::string text;
    std::int64_t value;
  };
  // Reading stops at the first character that cannot continue the number, so "1,000" is 1 and "-
  // 5" is 0. Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. Huge numbers stop at
  // 10^15, which still fits std::int64_t.
  const Case cases[] = {
      {"25", 25},
      {"  25  ", 25},
      {"010", 10},
      {"-7", -7},
      {"+7", 7},
      {"ABC", 0},
      {"", 0},
      {"   ", 0},
      {"12ABC", 12},
      {"2.5", 3},
      {"2.49", 2},
      {"-2.5", -3},
      {".5", 1},
      {"12.", 12},
      {"1,000", 1},
      {"- 5", 0},
      {"\t9", 9},
      {"3600 SECONDS", 3600},
      {"99999999999999999999999999", 1'000'000'000'000'000LL},
  };
  for (const auto& c : cases) EXPECT_EQ(numericValue(c.text), c.value) << "[" << c.text << "]";
}

TEST(NumericValue, SaturatesToTheFieldsRange) {
  // A plain cast to 16 bits would wrap 40000 to -25536; saturate stops at the nearest limit.
  EXPECT_EQ(saturate<i16>(numericValue("40000")), 32767);
  EXPECT_EQ(saturate<i16>(numericValue("-40000")), -32768);
  EXPECT_EQ(saturate<i32>(numericValue("9999999999")), 2147483647);
  EXPECT_EQ(saturate<i16>(numericValue("123")), 123);
}

TEST(HhmmMinutes, FirstTwoAndLastTwoCharacters) {
  struct Case {
    std::string text;
    i16 minutes;
  };
  // The two halves may overlap or take in the colon. "7" serves as both hour and minute, 7 * 60 +
  // 7 = 427; in "10:5" the last two characters are ":5", which count as 0, so 600.
  const Case cases[] = {{"10:15", 615}, {"00:00", 0}, {"23:59", 1439}, {"9:05", 545},
                        {"10:5", 600},  {"", 0},      {"7", 427},      {"xx:yy", 0}};
  for (const auto& c : cases) EXPECT_EQ(hhmmMinutes(c.text), c.minutes) << c.text;
}

TEST(DropLines, CountedStrippedMissingEmpty) {
  // Lines are numbered from 1, and the count of 4 drops "five". The last argument asks for blanks
  // to be stripped at both ends.
  DropLines lines("  one  \r\ntwo\n\r\nfour\r\nfive\r\n", 4, true);
  EXPECT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[1], "one");
  EXPECT_EQ(lines[2], "two");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "four");
  EXPECT_EQ(lines[5], "");  // beyond the count
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[-1], "");
  DropLines raw("  one  \r\n", 4, false);
  EXPECT_EQ(raw[1], "  one  ");
  EXPECT_EQ(raw.size(), 1);
  // The byte 0x1A ends the text, so "c" is never seen. The literal is split because "\x1ac" would
  // be read as one longer hex escape.
  DropLines stopped(
      "a\r\nb\x1a"
      "c\r\n",
      10, true);
  EXPECT_EQ(stopped.size(), 2);
  EXPECT_EQ(stopped[2], "b");
}

// The same lines as the game's text files give, only never more than the format's count.
TEST(DropLines, SameLinesAsDosText) {
  const std::string texts[] = {"",       "a\r\nb\r\n",    "a\nb", "a\r\n\r\nb\r\n",
                               "\n\n\n", "one\x1atwo\r\n"};
  for (const auto& text : texts) {
    std::vector<std::string> expected = platform::splitTextLines(text);
    DropLines lines(text, 100, false);
    ASSERT_EQ(lines.size(), static_cast<int>(expected.size())) << text;
    for (int n = 1; n <= lines.size(); ++n) EXPECT_EQ(lines[n], expected[n - 1]) << text;
  }
  // A million empty lines must still stop at the format's count.
  std::string many(1 << 20, '\n');
  EXPECT_EQ(DropLines(many, 52, true).size(), 52);
}

// A lone CR ends a line as CR LF and LF do (some hosts write their drop files so); only a file
// whose every line ends so is a CR file.
TEST(DropLines, LoneCrEndsALine) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
    bool crOnly;
  };
  // One LF is enough to make crOnly false. A last line without an end does not count against it,
  // nor does anything behind 0x1A.
  const Case cases[] = {
      {"cr\rinside\r\n", {"cr", "inside"}, false},
      {"a\rb\rc\r", {"a", "b", "c"}, true},
      {"x\r", {"x"}, true},
      {"a\rb", {"a", "b"}, true},
      {"a\r\rb\r", {"a", "", "b"}, true},
      {"a\rb\nc\r", {"a", "b", "c"}, false},
      {"a\r\nb\r\n", {"a", "b"}, false},
      {"\r\r\r", {"", "", ""}, true},
      {"a\rb\x1a\rc\r", {"a", "b"}, true},
  };
  for (const auto& c : cases) {
    DropLines lines(c.text, 100, true);
    ASSERT_EQ(lines.size(), static_cast<int>(c.lines.size())) << c.text;
    for (int n = 1; n <= lines.size(); ++n) EXPECT_EQ(lines[n], c.lines[n - 1]) << c.text;
    EXPECT_EQ(lines.crOnly(), c.crOnly) << c.text;
  }
  EXPECT_EQ(DropLines(std::string(1000, '\r'), 52, true).size(), 52);
}

TEST(TextParts, OutOfRangeIsEmptyNeverAnError) {
  EXPECT_EQ(leftPart("AB", 5), "AB");
  EXPECT_EQ(rightPart("AB", 5), "AB");
  EXPECT_EQ(rightPart("ABCD", 2), "CD");
  // Positions count from 1: from position 4 of "ABCD" only "D" is left, though two characters are
  // asked for.
  EXPECT_EQ(midPart("ABCD", 4, 2), "D");
  EXPECT_EQ(midPart("ABCD", 5, 2), "");
  EXPECT_EQ(midPart("ABCD", 0, 2), "");
  EXPECT_EQ(signedNumberText(20), " 20");
  EXPECT_EQ(signedNumberText(-20), "-20");
  EXPECT_EQ(signedNumberText(0), " 0");
}

}  // namespace
}  // namespace qz::dropfile
