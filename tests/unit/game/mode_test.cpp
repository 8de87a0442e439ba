/*
 * Checks how the program's arguments select a mode. Each row's arguments are joined by
 * commandLineOf and the line goes to chooseMode; watchedNode, which takes the node number out of
 * such a line, is checked directly.
 */
#include "game/mode.h"

#include <gtest/gtest.h>

namespace qz::game {
namespace {

TEST(ModeChoice, WholeLineUpperCasedWithoutLeadingBlanks) {
  struct Case {
    std::vector<const char*> args;
    Mode mode;
  };
  // LOTTO and UTILITY must be the whole line, so one more word gives Door. WHO and WATCH claim the
  // line as its first word, but WATCHES does not. A node number runs from 1 to 99999: six digits
  // are refused.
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
      {{"qzlotto", "watch"}, Mode::Watch},
      {{"qzlotto", " WATCH", "12"}, Mode::Watch},
      {{"qzlotto", "WATCH", "99999"}, Mode::Watch},
      {{"qzlotto", "WATCHES"}, Mode::Door},
      {{"qzlotto", "WHOM"}, Mode::Door},
      // WATCH or WHO first, with anything but a node number after WATCH: never a door visit.
      {{"qzlotto", "WHO", "3"}, Mode::WatchUsage},
      {{"qzlotto", "who", ""}, Mode::WatchUsage},
      {{"qzlotto", "WATCH", "x"}, Mode::WatchUsage},
      {{"qzlotto", "WATCH", "abc"}, Mode::WatchUsage},
      {{"qzlotto", "WATCH", "-1"}, Mode::WatchUsage},
      {{"qzlotto", "WATCH", "0"}, Mode::WatchUsage},
      {{"qzlotto", "WATCH", "1x"}, Mode::WatchUsage},
      {{"qzlotto", "WATCH", "1", "2"}, Mode::WatchUsage},
      {{"qzlotto", "WATCH", "123456"}, Mode::WatchUsage},
      {{"qzlotto", "WATCH", "99999999999"}, Mode::WatchUsage},
      {{"qzlotto", "WATCH "}, Mode::WatchUsage},
      {{"qzlotto", "watch", "qzlotto.cfg", "LOCAL"}, Mode::WatchUsage},
  };
  for (const auto& c : cases) {
    // The vector has no closing null pointer, so only the count bounds the arguments.
    std::string line = commandLineOf(static_cast<int>(c.args.size()), c.args.data());
    EXPECT_EQ(chooseMode(line), c.mode) << line;
  }
  // 0 means no single node was named; it cannot be mistaken for a node, since WATCH 0 is refused
  // above.
  EXPECT_EQ(watchedNode("WATCH 12"), 12);
  EXPECT_EQ(watchedNode("watch"), 0);
  EXPECT_EQ(watchedNode("WATCH 1 2"), 0);
  EXPECT_EQ(watchedNode("qzlotto.cfg"), 0);
  // The program name is left out; slashes and backslashes pass through unchanged.
  const char* args[] = {"qzlotto", "D:\\DOORS\\QZLOTTO.CFG", "/5", "FD"};
  EXPECT_EQ(commandLineOf(4, args), "D:\\DOORS\\QZLOTTO.CFG /5 FD");
}

}  // namespace
}  // namespace qz::game
