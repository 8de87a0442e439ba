/*
 * Pins the text formats that the data files are built on, in both directions. Writing goes from a
 * number to its shortest decimal form and on to lines of comma-separated fields that end in CR LF;
 * reading goes from lines to fields and from fields to numbers. FieldScanner works within one
 * line, while TextReader keeps a position in a whole text and mixes lines, fields and numbers, so
 * the order of its calls matters. Parsing comes in two strengths: parseNumber refuses what is not
 * wholly a number, and numberValue takes what it can.
 */
#include "gamedata/text_record.h"

#include <gtest/gtest.h>

#include "system/runtime_error.h"

namespace qz::gamedata {
namespace {

TEST(NumberForms, ShortestSinglePrecisionWithAtMostSevenDigits) {
  struct Case {
    float value;
    const char* text;
  };
  // Seven digits is the limit: 9999999 is written out, but 1E+07 would need eight and 12345678 is
  // rounded to 1.234568E+07. A zero before the point is dropped, and negative zero loses its sign.
  const Case cases[] = {
      {0.0f, "0"},
      {-0.0f, "0"},
      {49.0f, "49"},
      {-3.0f, "-3"},
      {10.0f, "10"},
      {1000000.0f, "1000000"},
      {1234567.0f, "1234567"},
      {9999999.0f, "9999999"},
      {12345678.0f, "1.234568E+07"},
      {1e7f, "1E+07"},
      {0.5f, ".5"},
      {2.5f, "2.5"},
      {-0.25f, "-.25"},
      {0.1f, ".1"},
      {1.0f / 3.0f, ".3333333"},
      {1e-5f, "1E-05"},
      {123.456f, "123.456"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberForm(c.value), c.text) << c.value;
  EXPECT_EQ(numberForm(std::int32_t{-2147483647 - 1}), "-2147483648");
  EXPECT_EQ(numberForm(std::int32_t{0}), "0");
}

TEST(NumberForms, ShownWithASignPositionAndPlainWithATrailingBlank) {
  struct Case {
    float value;
    const char* shown;
    const char* plain;
  };
  // A number that is not negative gets a blank where the minus would be; plainNumber adds a blank
  // behind it.
  const Case cases[] = {
      {12.0f, " 12", " 12 "}, {-1.0f, "-1", "-1 "},    {0.0f, " 0", " 0 "},
      {49.0f, " 49", " 49 "}, {2.5f, " 2.5", " 2.5 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numberText(c.value), c.shown);
    EXPECT_EQ(plainNumber(c.value), c.plain);
  }
  EXPECT_EQ(numberText(std::int32_t{1234}), " 1234");
  EXPECT_EQ(numberText(std::int32_t{-7}), "-7");
}

TEST(FieldLines, CommasWithoutBlanksTextQuotedCrLfAtTheEnd) {
  EXPECT_EQ(FieldLine().number(49.0f).line(), "49\r\n");
  FieldLine sentinel;
  sentinel.text("Nobody");
  for (int i = 0; i < 10; ++i) sentinel.number(0.0f);
  EXPECT_EQ(sentinel.line(), "\"Nobody\",0,0,0,0,0,0,0,0,0,0\r\n");
  // Only text fields are quoted, which lets "A, B" pass as one field. plainLine below quotes
  // nothing.
  EXPECT_EQ(FieldLine().text("A, B").number(std::int32_t{-5}).number(2.5f).line(),
            "\"A, B\",-5,2.5\r\n");
  EXPECT_EQ(plainLine("a, \"b\""), "a, \"b\"\r\n");
}

TEST(FieldScanner, FieldsOfOneLine) {
  struct Case {
    const char* line;
    std::vector<std::string> fields;
  };
  // An empty line has no fields, but a comma is followed by one more: "a," gives two, the second
  // empty.
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"a", {"a"}},
      {"  a,b", {"a", "b"}},
      {"\"x, y\",3", {"x, y", "3"}},
      {"\"x\" junk,3", {"x", "3"}},    // after the closing quote, up to the comma is dropped
      {"\"open, end", {"open, end"}},  // no closing quote: to the line end
      {"a,", {"a", ""}},
      {",1", {"", "1"}},
      {"a b ,c", {"a b ", "c"}},
  };
  for (const auto& c : cases) {
    FieldScanner scanner(c.line);
    std::vector<std::string> fields;
    std::string_view field;
    while (scanner.next(field)) fields.emplace_back(field);
    EXPECT_EQ(fields, c.fields) << c.line;
  }
}

TEST(Numbers, StrictParseAcceptsOnlyDecimalText) {
  struct Case {
    const char* text;
    std::optional<float> value;
  };
  // inf and nan are refused though the C library would read them, and 1e99 is refused because it
  // fits a double but not a float.
  const Case cases[] = {
      {"12", 12.0f},
      {" 7 ", 7.0f},
      {"-3", -3.0f},
      {"+4", 4.0f},
      {"2.5", 2.5f},
      {".5", 0.5f},
      {"1E+07", 1e7f},
      {"0049", 49.0f},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"12a", std::nullopt},
      {"a", std::nullopt},
      {"1 2", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1e99", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      // Beyond a double's range: too small to hold is 0, too large is refused.
      {"1e-400", 0.0f},
      {"-2.5E-999", 0.0f},
      {"0.0001e-330", 0.0f},
      {"1e400", std::nullopt},
      {"12345e-99999999999999999999", 0.0f},
      {"0.5e99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseNumber(c.text), c.value) << c.text;
  // A field read takes the leading decimal text and 0 without any.
  EXPECT_EQ(numberValue(" 12abc"), 12.0);
  EXPECT_EQ(numberValue("abc"), 0.0);
  EXPECT_EQ(numberValue(""), 0.0);
  EXPECT_EQ(numberValue("1e-400,"), 0.0);
}

TEST(TextReader, WholeLinesAndFieldsInAnyMix) {
  // The literal is split after \x1a because the a of "after" is a hex digit and would join the
  // escape.
  TextReader reader("t.dat",
                    "a, \"b\"\r\n  12 , \"x, y\"\r\n\r\n7\nlast,\"q\"\x1a"
                    "after\r\n");
  EXPECT_EQ(reader.readLine(), "a, \"b\"");  // commas and quotes are ordinary characters
  EXPECT_EQ(reader.readNumber(), 12.0f);
  EXPECT_EQ(reader.readField(), "x, y");
  EXPECT_EQ(reader.readNumber(), 7.0f);  // line ends before a field are skipped
  EXPECT_FALSE(reader.atEnd());
  EXPECT_EQ(reader.readLine(), "last,\"q\"");
  EXPECT_TRUE(reader.atEnd());  // the text ended at the Ctrl-Z
  try {
    reader.readField();
    FAIL() << "read past the end";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.describe(), "Input Past End: t.dat");
  }
}

TEST(TextReader, FieldEndedByACommaLeavesTheRestOfTheLine) {
  TextReader reader("t.dat", "1,rest of line\r\nnext\r\n");
  // Taking the number consumes its comma but not the line, so readLine returns what is left of it.
  EXPECT_EQ(reader.readNumber(), 1.0f);
  EXPECT_EQ(reader.readLine(), "rest of line");
  EXPECT_EQ(reader.readLine(), "next");
  EXPECT_THROW(reader.readLine(), RuntimeError);
}

TEST(TextReader, LongIntegersRoundAndOverflowIsAnError) {
  // Halves go to the even neighbour, 2.5 to 2 and 3.5 to 4. The last value is one above the
  // largest 32-bit integer and has to fail, not wrap.
  TextReader reader("lstats.dat", "5\r\n-7\r\n2.5\r\n3.5\r\n2147483648\r\n");
  EXPECT_EQ(reader.readLong(), 5);
  EXPECT_EQ(reader.readLong(), -7);
  EXPECT_EQ(reader.readLong(), 2);  // half to even
  EXPECT_EQ(reader.readLong(), 4);
  try {
    reader.readLong();
    FAIL() << "no overflow";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code, kErrOverflow);
    EXPECT_EQ(error.file, "lstats.dat");
  }
}

}  // namespace
}  // namespace qz::gamedata
