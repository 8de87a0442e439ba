#include "screen/color_markup.h"

#include <gtest/gtest.h>

namespace qz {
namespace {

TEST(StripModifiers, RemovesModifierAndItsDelimiter) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"no modifiers", "no modifiers"},
      {" Press <%}ENTER}> ", " Press <ENTER}> "},
      {"%*@word@", "word@"},
      {"*%@word@", "word@"},
      {"*^7^", "7^"},
      {"a * b % c", "a * b % c"},    // not before a delimiter
      {"**@x@", "*x@"},              // only the last one belongs to the pair
      {"%%@x@", "%x@"},              // two equal modifiers are not the double form
      {"%*@a@ *{b{", "a@ b{"},       // every pair in the text
      {"trailing %", "trailing %"},  // nothing after it
      {"%*", "%*"},
  };
  for (const auto& c : cases) EXPECT_EQ(StripModifiers(c.in), c.out) << c.in;
}

TEST(MarkupColor, TheSevenDelimiters) {
  const std::pair<char, int> cases[] = {{'@', 11}, {'^', 12}, {'|', 13}, {'{', 14},
                                        {'}', 15}, {'~', 9},  {'`', 10}, {'*', -1},
                                        {'%', -1}, {'a', -1}, {'[', -1}};
  for (const auto& [ch, color] : cases) EXPECT_EQ(markupColor(ch), color) << ch;
}

}  // namespace
}  // namespace qz
