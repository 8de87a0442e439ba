/*
 * Runs tables of typed answers through numberAnswer and textAnswer, where nullopt marks an answer
 * that is refused instead of being turned into a value.
 */
#include "game/sysop_utility_input.h"

#include <gtest/gtest.h>

namespace qz::game {
namespace {

TEST(UtilityAnswers, Numbers) {
  struct Case {
    const char* answer;
    std::optional<float> value;
  };
  // A blank answer counts as 0, while trailing letters, a comma or quotes refuse the whole answer.
  const Case cases[] = {
      {"1", 1.0f},           {" 4 ", 4.0f},         {"", 0.0f},
      {"   ", 0.0f},         {"2.5", 2.5f},         {"7", 7.0f},
      {"-3", -3.0f},         {"1E2", 100.0f},       {"a", std::nullopt},
      {"1a", std::nullopt},  {"1,2", std::nullopt}, {"\"1\"", std::nullopt},
      {"1 2", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(numberAnswer(c.answer), c.value) << c.answer;
}

TEST(UtilityAnswers, Texts) {
  struct Case {
    const char* answer;
    std::optional<std::string> value;
  };
  // Quotes protect a comma and outer blanks; the closing one may be missing, but text after it is
  // refused.
  const Case cases[] = {
      {"", ""},
      {"  The Q&Z BBS  ", "The Q&Z BBS"},
      {"\"  padded, with comma \"", "  padded, with comma "},
      {"\"unclosed, quote", "unclosed, quote"},
      {"/bbs/door.sys", "/bbs/door.sys"},
      {"a,b", std::nullopt},
      {"\"a\" b", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(textAnswer(c.answer), c.value) << c.answer;
}

}  // namespace
}  // namespace qz::game
