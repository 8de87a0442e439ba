/*
 * Scripts calls against PlainConsole through consoleOutput and compares each byte written, once as
 * a terminal and once as plain output, then checks how typed answers come back.
 */
#include "game/plain_console.h"

#include <gtest/gtest.h>

#include "console_output.h"

namespace qz::game {
namespace {

using test::consoleOutput;

// On a terminal, colour 14 on 3 becomes 1;33;46: 14 is 8 + 6, bold plus yellow, and 3 is cyan as
// background.
void sample(PlainConsole& console) {
  console.clearScreen();
  console.color(14, 3);
  console.lineAt(10, 2, "Openning data file(s)....");
  console.terminalBytes("\x1b[5mART");
  console.line("done");
}

TEST(PlainConsole, TerminalGetsColoursAndPositions) {
  EXPECT_EQ(consoleOutput(true, true, "", sample),
            "\x1b[2J\x1b[1;1f\x1b[1;33;46m\x1b[10;2fOpenning data file(s)....\n\x1b[5mART"
            "done\n\x1b[0m");
}

TEST(PlainConsole, ElsewherePlainLinesWithoutAnyEscape) {
  EXPECT_EQ(consoleOutput(false, false, "", sample), "Openning data file(s)....\ndone\n");
}

TEST(PlainConsole, AnswersLineByLineAndEndOfInput) {
  std::vector<std::optional<std::string>> answers;
  auto read = [&](PlainConsole& console) {
    for (int i = 0; i < 3; ++i) {
      console.write("? ");
      answers.push_back(console.readLine());
    }
  };
  // Without a terminal's echo each answer is followed by a line end of the console's own.
  EXPECT_EQ(consoleOutput(false, false, "one\r\ntwo", read), "? \n? \n? ");
  EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{"one", "two", std::nullopt}));
  answers.clear();
  // With echo on, the typed Enter has already ended the line, so a second line end would leave a
  // gap.
  EXPECT_EQ(consoleOutput(false, true, "one\n", read), "? ? ? ");
}

}  // namespace
}  // namespace qz::game
