// On a terminal the utility's menu is in its colours.
#include <gtest/gtest.h>

#include "nightly_process.h"
#include "nightly_terminal.h"

namespace qz::test {
namespace {

TEST(UtilityTerminal, MenuInItsColours) {
  TempDir dir;
  RenderedScreen screen(runOnTerminal("UTILITY", "4\n"));
  EXPECT_EQ(screen.text(1, 1, 31), "Q&Z Lotto! Utility Program v1.0");
  EXPECT_EQ(screen.foreground(1, 1), 2 + 8);  // light green
  EXPECT_EQ(screen.background(1, 1), 7);      // on white
  EXPECT_EQ(screen.text(3, 1, 31), "[1] Reset the door from SCRATCH");
  EXPECT_EQ(screen.foreground(3, 1), 7);
  EXPECT_EQ(screen.background(3, 1), 0);
  EXPECT_EQ(screen.text(6, 1, 8), "[4] QUIT");
  // Typed ahead, the answer was echoed before the menu cleared the screen.
  EXPECT_EQ(screen.text(8, 1, 15), "Selection ---> ");
  EXPECT_EQ(screen.foreground(8, 1), 1 + 8);  // light red
  EXPECT_EQ(screen.text(9, 1, 10), std::string(10, ' '));
}

}  // namespace
}  // namespace qz::test
