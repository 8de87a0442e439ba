// On a terminal the nightly run draws its status lines over lottom1.dat, in yellow on cyan.
#include <gtest/gtest.h>

#include "nightly_process.h"
#include "nightly_terminal.h"

namespace qz::test {
namespace {

// ANSI colour indexes of the PC colours used here (the PC and ANSI orders differ).
constexpr int kYellow = 3 + 8, kCyanBackground = 6;

TEST(NightlyTerminal, StatusLinesAtTheirRowsOverTheBackdrop) {
  TempDir dir;
  copyFiles(std::string(QZ_FIXTURES) + "/nightly/winners/before", dir.path());
  std::string bytes = runOnTerminal("LOTTO", "");
  ASSERT_TRUE(dir.exists("lotto7.dat")) << bytes;
  // The screen just before the run turns to white on black and clears it for the bulletins.
  std::size_t lastClear = bytes.rfind("\x1b[0;37;40m\x1b[2J");
  ASSERT_NE(lastClear, std::string::npos);
  RenderedScreen screen(std::string_view(bytes).substr(0, lastClear));
  EXPECT_EQ(screen.text(1, 1, 25), "  Q&Z LOTTO nightly run  ");  // lottom1.dat
  struct Status {
    int row;
    std::string text;
  };
  const Status lines[] = {
      {10, "Openning data file(s)...."},  {11, "Generating the winning numbers...."},
      {12, "Winning numbers generated!"}, {13, "Checking LOTTO tickets for winner(s)...."},
      {14, "Total winning tickets: 8 "},  {15, "Maintenance complete....updating statistics...."},
      {16, "Generating bulletins...."},
  };
  for (const auto& line : lines) {
    EXPECT_EQ(screen.text(line.row, 2, static_cast<int>(line.text.size())), line.text);
    EXPECT_EQ(screen.foreground(line.row, 2), kYellow) << line.row;
    EXPECT_EQ(screen.background(line.row, 2), kCyanBackground) << line.row;
    EXPECT_EQ(screen.text(line.row, 1, 1), " ");
  }
  EXPECT_EQ(screen.text(17, 2, 20), std::string(20, ' '));
}

}  // namespace
}  // namespace qz::test
