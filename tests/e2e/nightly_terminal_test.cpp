// On a terminal the nightly run draws its status lines over lottom1.dat, in yellow on cyan, and
// its notices about tickets.dat where the default backdrop keeps free.
#include <gtest/gtest.h>

#include "nightly_process.h"
#include "nightly_terminal.h"
#include "storage/files.h"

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

// The default backdrop of share/ with bad lines and a Ctrl-Z in tickets.dat: every cell the art
// draws is still there when the notices are up, but for the status lines' own rows inside the
// progress box, and the notices are on rows 22 and 23.
TEST(NightlyTerminal, TheNoticesAboutTicketsLeaveTheDefaultBackdropWhole) {
  TempDir dir;
  copyFiles(std::string(QZ_FIXTURES) + "/nightly/winners/before", dir.path());
  const std::string art = readBytes(std::string(QZ_SHARE) + "/lottom1.dat");
  dir.write("lottom1.dat", art);
  dir.write("tickets.dat", dir.read("tickets.dat") +
                               "\"HALF\",1,2\r\n\"BAD\",9\r\n\x1a"
                               "SAUCE00\r\n");
  const std::string bytes = runOnTerminal("LOTTO", "");
  ASSERT_TRUE(dir.exists("tickets.bad")) << bytes;
  const std::size_t lastClear = bytes.rfind("\x1b[0;37;40m\x1b[2J");
  ASSERT_NE(lastClear, std::string::npos);
  const RenderedScreen screen(std::string_view(bytes).substr(0, lastClear));
  const RenderedScreen backdrop(platform::textPart(art));
  const auto statusCell = [](int row, int col) {
    return row >= 10 && row <= 17 && col >= 2 && col <= 63;
  };
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const std::string drawn = backdrop.text(row, col, 1);
      if (drawn == " " || statusCell(row, col)) continue;
      EXPECT_EQ(screen.text(row, col, 1), drawn) << "row " << row << ", column " << col;
    }
  }
  const std::string badLine = "Line 11 of tickets.dat is not a ticket: kept in tickets.bad";
  const std::string afterCtrlZ =
      "Lines after the Ctrl-Z in line 12 of tickets.dat: kept in tickets.bad";
  EXPECT_EQ(screen.text(22, 2, static_cast<int>(badLine.size())), badLine);
  EXPECT_EQ(screen.text(23, 2, static_cast<int>(afterCtrlZ.size())), afterCtrlZ);
}

}  // namespace
}  // namespace qz::test
