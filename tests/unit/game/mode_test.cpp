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
  };
  for (const auto& c : cases) {
    std::string line = commandLineOf(static_cast<int>(c.args.size()), c.args.data());
    EXPECT_EQ(chooseMode(line), c.mode) << line;
  }
  const char* args[] = {"qzlotto", "D:\\DOORS\\QZLOTTO.CFG", "/5", "FD"};
  EXPECT_EQ(commandLineOf(4, args), "D:\\DOORS\\QZLOTTO.CFG /5 FD");
}

}  // namespace
}  // namespace qz::game
