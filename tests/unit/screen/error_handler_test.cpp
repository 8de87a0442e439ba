/*
 * Runs the fatal error handler and checks its traces: a banner and message on the console, one
 * line appended to PORTCO.ERR, a wait that a key cuts short, and the exit code. The handler
 * finishes by throwing ProgramEnd, which the helpers catch and turn into a number. The first tests
 * use the fake console and clock; the last two run it in a child process on a pseudo-terminal and
 * also check that the terminal settings come back.
 */
#include "screen/error_handler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "screen_fixture.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"
#include "support/vterm_screen_pty.h"
#include "system/caller_line.h"
#include "system/clock.h"
#include "system/runtime_error.h"
#include "terminal/console_terminal.h"

namespace qz {
namespace {

class ErrorHandlerTest : public test::ScreenTest {
 protected:
  // Runs the handler; the exit code it ends the program with.
  int run(std::int16_t location, std::int16_t code) {
    try {
      ErrorHandler(v, location, code);
    } catch (const ProgramEnd& end) {
      return end.exitCode;
    }
    // Reached only if nothing was thrown. The -1 matches no expected exit code, so the caller's
    // own check fails as well.
    ADD_FAILURE() << "ErrorHandler returned";
    return -1;
  }

  test::TempDir dir;
};

// Numbers keep a place for their sign: 53 is preceded by a blank where -1 has its minus, which is
// why the negative location reads "Line-7" without a gap.
TEST_F(ErrorHandlerTest, LogLineFormat) {
  struct Case {
    std::int16_t location, code;
    const char* line;
  };
  const Case cases[] = {
      {50, 53, "Portico: ERROR #  53  in Line 50  ON 12-20-2026 AT 12:00:00\r\n"},
      {0, 53, "Portico: ERROR #  53  in Line 0  ON 12-20-2026 AT 12:00:00\r\n"},
      {1234, 99, "Portico: ERROR #  99  in Line 1234  ON 12-20-2026 AT 12:00:00\r\n"},
      {-7, -1, "Portico: ERROR # -1  in Line-7  ON 12-20-2026 AT 12:00:00\r\n"},
  };
  for (const auto& c : cases) {
    // The handler appends, so the previous case's line has to go before the whole file can be
    // compared with one line.
    std::filesystem::remove(dir.file("PORTCO.ERR"));
    // Skipping the wait also keeps the fake clock at 12:00:00, the time each expected line
    // carries.
    console.press(" ");  // no two-second wait
    EXPECT_EQ(run(c.location, c.code), 1);
    EXPECT_EQ(dir.read("PORTCO.ERR"), c.line) << c.code << " at " << c.location;
  }
}

TEST_F(ErrorHandlerTest, AppendsOneLineAndKeepsTheOldOnes) {
  dir.write("PORTCO.ERR", "earlier line\r\n");
  // With no key pressed each run moves the fake clock on by two seconds. The stamps 12:00:02 and
  // 12:00:04 show that the line is dated after the wait.
  run(0, 62);
  run(0, 61);
  EXPECT_EQ(dir.read("PORTCO.ERR"),
            "earlier line\r\n"
            "Portico: ERROR #  62  in Line 0  ON 12-20-2026 AT 12:00:02\r\n"
            "Portico: ERROR #  61  in Line 0  ON 12-20-2026 AT 12:00:04\r\n");
}

TEST_F(ErrorHandlerTest, ConsoleShowsTheNameAndTheCallerNothing) {
  const std::pair<std::int16_t, const char*> cases[] = {
      {53, "File not found"}, {62, "Input Past End"}, {99, "Undefined error"}};
  for (const auto& [code, name] : cases) {
    run(0, code);
    std::string expected = std::string(name) + "  Aborting.......";
    EXPECT_EQ(console.text(20, 20, static_cast<int>(expected.size())), expected);
    EXPECT_EQ(console.attr(20, 20), 0x8C);  // blinking light red
    // The blinking colour ends with the name; the first cell behind it is already plain bright
    // white.
    EXPECT_EQ(console.attr(20, 20 + static_cast<int>(std::string(name).size())), 0x0F);
    EXPECT_EQ(console.cell(8, 20), 207 << 8 | '#');
  }
  EXPECT_EQ(line.sent, "");
  EXPECT_NE(console.output().find('\a'), std::string::npos);  // the local beep
}

TEST_F(ErrorHandlerTest, WaitsTwoSecondsUnlessTheSysopPressesAKey) {
  std::int64_t start = clock.monotonicMillis();
  run(0, 53);
  EXPECT_EQ(clock.monotonicMillis() - start, 2000);
  // The waiting key must end the pause at once, so no time passes on the clock during the second
  // run.
  console.press("x");
  start = clock.monotonicMillis();
  run(0, 53);
  EXPECT_EQ(clock.monotonicMillis() - start, 0);
}

TEST_F(ErrorHandlerTest, UnwritableLogStillEndsTheProgram) {
  // A directory with the log's name makes it impossible to open the file for writing.
  std::filesystem::create_directory(dir.file("PORTCO.ERR"));
  EXPECT_EQ(run(0, 53), 1);
}

TEST_F(ErrorHandlerTest, WithoutAConsoleOnlyTheLog) {
  // The handler must cope with a null console. The stamp two seconds after the start shows that it
  // still waits.
  v.machine.console.reset();
  EXPECT_EQ(run(5, 57), 1);
  EXPECT_EQ(dir.read("PORTCO.ERR"),
            "Portico: ERROR #  57  in Line 5  ON 12-20-2026 AT 12:00:02\r\n");
}

// The handler on a real terminal: a child process on a pty, its screen rendered by libvterm.
struct PtyRun {
  std::string screenBytes;  // what the terminal got before it was given back
  bool settingsRestored = false;
  // The raw wait status, to be read with WIFEXITED and WEXITSTATUS; it is not the exit code
  // itself.
  int status = -1;
};

// The child's exit code tells the outcomes apart: 90 means that the console found no terminal, 91
// that the handler returned, and otherwise it is the handler's own code. The frozen clock in the
// environment fixes the date in the log.
PtyRun runOnPty(std::int16_t location, std::int16_t code) {
  test::PtyChild child(
      [&] {
        ScreenVisit v(platform::Machine(nullptr, nullptr, platform::openLocalConsole({}), nullptr));
        platform::Console* console = v.machine.console.get();
        if (!console->hasTerminal()) return 90;
        v.caller.screenDisplay = true;
        try {
          ErrorHandler(v, location, code);
        } catch (const ProgramEnd& end) {
          // The terminal has to be given back before the child exits, because its settings are
          // compared with the earlier ones afterwards.
          console->restore();
          return end.exitCode;
        }
        return 91;
      },
      {{"LANG", "C.UTF-8"},
       {"LC_ALL", "C.UTF-8"},
       {"QZLOTTO_CLOCK", "1995-01-15 18:05:09 frozen"}});
  // A key ends the two-second wait.
  if (child.waitForOutput("Aborting.......")) child.type(" ");
  PtyRun run;
  run.status = child.wait();
  const std::string& out = child.output();
  // The last scroll region reset marks the start of the clean-up, and cutting there keeps the
  // picture as the sysop saw it. If it is absent, rfind gives npos and the whole output is kept.
  run.screenBytes = out.substr(0, out.rfind("\x1b[r"));
  run.settingsRestored = test::sameSettings(child.settings(), child.settingsBefore());
  return run;
}

TEST(ErrorHandlerOnPty, BannerNameLogLineAndTerminalRestored) {
  test::TempDir dir;
  dir.write("PORTCO.ERR", "old\r\n");
  PtyRun run = runOnPty(50, 53);
  ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 1);
  EXPECT_TRUE(run.settingsRestored);
  EXPECT_EQ(dir.read("PORTCO.ERR"),
            "old\r\nPortico: ERROR #  53  in Line 50  ON 01-15-1995 AT 18:05:09\r\n");

  test::VtermScreen screen(test::VtermScreen::Charset::Utf8);
  screen.feed(run.screenBytes);
  // The limits start beyond the screen's edges, so the first '#' replaces them and a missing
  // banner fails the checks below.
  int top = 99, bottom = 0, left = 99, right = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      if (screen.glyph(row, col) != U'#') continue;
      EXPECT_EQ(screen.attr(row, col), 207) << row << "," << col;
      top = std::min(top, row);
      bottom = std::max(bottom, row);
      left = std::min(left, col);
      right = std::max(right, col);
    }
  }
  // The glyphs' set bits reach from the first row and column of the banner's 8 x 48 cells
  // (columns 20 to 67, rows 8 to 15) to its seventh row and the '!' in columns 61 to 64.
  EXPECT_EQ(top, 8);
  EXPECT_EQ(bottom, 14);
  EXPECT_EQ(left, 20);
  EXPECT_EQ(right, 64);
  EXPECT_EQ(screen.text(8, 20, 8), "####### ");
  EXPECT_EQ(screen.text(20, 20, 31), "File not found  Aborting.......");
  EXPECT_EQ(screen.attr(20, 20), 0x8C);
  EXPECT_EQ(screen.attr(20, 35), 0x0F);
}

TEST(ErrorHandlerOnPty, UndefinedCode) {
  test::TempDir dir;
  PtyRun run = runOnPty(0, 99);
  // WEXITSTATUS has a meaning only after a normal exit, so that is tested first.
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << run.status;
  EXPECT_TRUE(run.settingsRestored);
  test::VtermScreen screen(test::VtermScreen::Charset::Utf8);
  screen.feed(run.screenBytes);
  EXPECT_EQ(screen.text(20, 20, 32), "Undefined error  Aborting.......");
  EXPECT_EQ(dir.read("PORTCO.ERR"),
            "Portico: ERROR #  99  in Line 0  ON 01-15-1995 AT 18:05:09\r\n");
}

}  // namespace
}  // namespace qz
