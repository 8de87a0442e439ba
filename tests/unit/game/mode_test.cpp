#include "game/mode.h"

#include <gtest/gtest.h>

namespace qz::game {
namespace {

TEST(ModeChoice, WholeLineUpperCasedWithoutLeadingBlanks) {
  struct Case {
    std::vector<const char*> args;
    Mode mode;
  };
  const Case cases[] = {
      {{"qzlotto", "UTILITY"}, Mode::Utility},
      {{"qzlotto", "utility"}, Mode::Utility},
      {{"qzlotto", "lotto"}, Mode::Lotto},
      {{"qzlotto", "  LoTTo"}, Mode::Lotto},
      {{"qzlotto", "LOTTO "}, Mode::Door},  // trailing blanks stay
      {{"qzlotto", "LOTTO", "NOW"}, Mode::Door},
      {{"qzlotto"}, Mode::Door},
      {{"qzlotto", "qzlotto.cfg", "LOTTO"}, Mode::Door},
      {{"qzlotto", "LOCAL"}, Mode::Door},
      {{"qzlotto", "who"}, Mode::Who},
      {{"qzlotto", "WHO", "3"}, Mode::Door},
      {{"qzlotto", "watch"}, Mode::Watch},
      {{"qzlotto", " WATCH", "12"}, Mode::Watch},
      {{"qzlotto", "WATCH", "x"}, Mode::Door},
      {{"qzlotto", "WATCH", "1", "2"}, Mode::Door},
      {{"qzlotto", "WATCH", "123456"}, Mode::Door},
      {{"qzlotto", "WATCHES"}, Mode::Door},
      {{"qzlotto", "WATCH "}, Mode::Door},
  };
  for (const auto& c : cases) {
    std::string line = commandLineOf(static_cast<int>(c.args.size()), c.args.data());
    EXPECT_EQ(chooseMode(line), c.mode) << line;
  }
  EXPECT_EQ(watchedNode("WATCH 12"), 12);
  EXPECT_EQ(watchedNode("watch"), 0);
  EXPECT_EQ(watchedNode("qzlotto.cfg"), 0);
  const char* args[] = {"qzlotto", "D:\\DOORS\\QZLOTTO.CFG", "/5", "FD"};
  EXPECT_EQ(commandLineOf(4, args), "D:\\DOORS\\QZLOTTO.CFG /5 FD");
}

}  // namespace
}  // namespace qz::game
