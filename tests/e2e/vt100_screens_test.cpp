// The caller on a VT100-rule terminal (libvterm: a clear does not home the cursor), 24 rows, and
// the sysop on a UTF-8 pty console: every screen of a visit must look the same on both, rows 1
// to 23, and what the caller sees in the ticket slots must be what tickets.dat keeps.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "storage/files.h"
#include "support/game_dir.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"
#include "support/vterm_screen_pty.h"

namespace qz::test {
namespace {

std::string numberedLines(int count) {
  std::vector<std::string> lines;
  for (int n = 1; n <= count; ++n) lines.push_back("Paged line " + std::to_string(n));
  return platform::crlfLines(lines);
}

class Vt100Visit : public ::testing::Test {
 protected:
  void SetUp() override {
    writeGameDirectory(dir);
    dir.write("DOOR.SYS", doorSysFor("John Doe", "COM1:"));
  }
  void TearDown() override {
    if (callerFd >= 0) ::close(callerFd);
  }

  // The door with the sysop's terminal at `rows` x `cols`.
  void start(int rows = 25, int cols = 80) {
    callerScreen = std::make_unique<VtermScreen>(VtermScreen::Charset::Cp437, 24, 80);
    consoleScreen = std::make_unique<VtermScreen>(VtermScreen::Charset::Utf8, rows, cols);
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    callerFd = sv[0];
    const int doorEnd = sv[1];
    const std::string path = dir.path();
    door = std::make_unique<PtyChild>(
        [doorEnd, path, rows, cols, theirs = sv[0]] {
          ::close(theirs);
          ::dup2(doorEnd, 0);
          ::dup2(doorEnd, 1);
          ::close(doorEnd);
          winsize size{};
          size.ws_row = static_cast<unsigned short>(rows);
          size.ws_col = static_cast<unsigned short>(cols);
          ::ioctl(2, TIOCSWINSZ, &size);  // standard error is still the pty
          if (::chdir(path.c_str()) != 0) return 98;
          ::execl(QZ_BINARY, "qzlotto", "qzlotto.cfg", "FD", static_cast<char*>(nullptr));
          return 97;
        },
        PtyChild::Env{{"QZLOTTO_CLOCK", "2026-12-20 12:00:00"},
                      {"QZLOTTO_SEED", "7"},
                      {"LANG", "C.UTF-8"},
                      {"LC_ALL", "C.UTF-8"}});
    ::close(doorEnd);
  }

  // Reads both screens until `marker` has reached the caller and nothing more comes for a
  // moment; false when the door went quiet or away without it.
  bool settle(const std::string& marker) {
    bool found = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int quiet = 0; quiet < 4 && std::chrono::steady_clock::now() < deadline;) {
      const bool fromCaller = readCaller();
      const bool any = readConsole() || fromCaller;
      if (!found && caller.find(marker, seen) != std::string::npos) {
        seen = caller.find(marker, seen) + marker.size();
        found = true;
      }
      quiet = found && !any ? quiet + 1 : 0;
    }
    return found;
  }
  void send(const std::string& keys) {
    ASSERT_EQ(::write(callerFd, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  int finish() {
    while (readCaller() || readConsole() || !callerClosed) {
    }
    int status = door->wait(10000);
    readConsole();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Rows 1 to 23 of the caller's screen against the sysop's, glyphs and colours.
  void expectSameScreens(const std::string& what) {
    for (int row = 1; row <= 23; ++row) {
      EXPECT_EQ(callerScreen->text(row), consoleScreen->text(row)) << what << ", row " << row;
      for (int col = 1; col <= 80; ++col) {
        if (callerScreen->glyph(row, col) == U' ' && consoleScreen->glyph(row, col) == U' ') {
          continue;  // the foreground of a blank is not seen
        }
        ASSERT_EQ(callerScreen->attr(row, col), consoleScreen->attr(row, col))
            << what << ", row " << row << ", column " << col;
      }
    }
  }
  // Waits for a prompt of the visit and compares the screens.
  void screenAt(const std::string& marker, const std::string& what) {
    if (HasFatalFailure()) return;
    ASSERT_TRUE(settle(marker)) << what;
    expectSameScreens(what);
  }

  TempDir dir;
  int callerFd = -1;
  std::unique_ptr<PtyChild> door;
  std::unique_ptr<VtermScreen> callerScreen;
  std::unique_ptr<VtermScreen> consoleScreen;
  std::string caller;
  std::size_t seen = 0;
  std::size_t consoleFed = 0;
  bool callerClosed = false;

 private:
  bool readCaller() {
    if (callerClosed) return false;
    pollfd p{callerFd, POLLIN, 0};
    if (::poll(&p, 1, 25) <= 0) return false;
    char buf[4096];
    ssize_t n = ::read(callerFd, buf, sizeof buf);
    if (n <= 0) {
      callerClosed = true;
      return false;
    }
    caller.append(buf, static_cast<std::size_t>(n));
    callerScreen->feed(std::string_view(buf, static_cast<std::size_t>(n)));
    return true;
  }
  bool readConsole() {
    door->waitForOutput("\x01\x02", 5);
    const std::string& out = door->output();
    if (out.size() == consoleFed) return false;
    consoleScreen->feed(std::string_view(out).substr(consoleFed));
    consoleFed = out.size();
    return true;
  }
};

TEST_F(Vt100Visit, EveryScreenLooksTheSameToTheCallerAndTheSysop) {
  dir.write("lnumw.txt", numberedLines(45));
  dir.write("lotto7.dat", "Winners of the week\r\nMAX POWER\r\n");
  start();
  screenAt("Continue", "opening");
  send("\r");
  screenAt("\x1b[12;37f", "menu");
  send("p");
  screenAt(">", "ticket entry");
  for (const char* number : {"1\r", "2\r", "3\r", "4\r", "5\r", "6\r", "7\r", "8\r", "9\r"}) {
    send(number);
    ASSERT_TRUE(settle(">"));
  }
  expectSameScreens("ticket entry, slot 10");
  send("10");
  screenAt("\x1b[19;64f", "ticket confirmation");
  send("n");
  screenAt("\x1b[12;37f", "menu again");
  send("v");
  screenAt("winners?", "results");
  send("y");
  for (int page = 1; page <= 3; ++page) {
    screenAt("Continue", "results list, page " + std::to_string(page));
    send("\r");
  }
  screenAt("\x1b[12;37f", "menu after the results");
  send("w");
  screenAt("days?", "week");
  send("y");
  screenAt("Continue", "week list");
  send("\r");
  screenAt("\x1b[12;37f", "menu after the week");
  send("s");
  screenAt("Continue", "prizes");
  send("\r");
  screenAt("\x1b[12;37f", "menu after the prizes");
  send("h");
  for (int page = 1; page <= 3; ++page) {
    screenAt("Continue", "help page " + std::to_string(page));
    send("\r");
  }
  screenAt("\x1b[12;37f", "menu after the help");
  send("q");
  screenAt("quit?", "quit question");
  send("y");
  screenAt("tomorrow", "goodbye");  // before the console's terminal is handed back
  EXPECT_EQ(finish(), 0);
}

// Refused entries of every kind, one- and two-digit, then the slots as the caller sees them at
// the confirmation against the ticket kept.
TEST_F(Vt100Visit, SlotsShowWhatTheTicketKeepsAfterRefusals) {
  const std::vector<std::vector<std::string>> entries = {
      {"50", "4\r"},       {"99", "0\r", "12"},
      {"12", "3\r"},       {"4\r", "77", ".5", "5\r"},
      {"x\r", "6\r"},      {"49"},
      {"-1", "60", "7\r"}, {"49", "55", "8\r"},
      {"7\r", "12", "10"}, {"0\r", "9\r"},
  };
  start();
  screenAt("Continue", "opening");
  send("\r");
  screenAt("\x1b[12;37f", "menu");
  send("p");
  for (const auto& slot : entries) {
    for (const auto& entry : slot) {
      ASSERT_TRUE(settle(">")) << entry;
      send(entry);
    }
  }
  ASSERT_TRUE(settle("\x1b[19;64f"));
  std::string shown;
  for (int k = 1; k <= 10; ++k) {
    const int row = k <= 5 ? 16 + k : 11 + k;
    const int col = k <= 5 ? 39 : 55;
    std::string cells = callerScreen->text(row, col, 2);
    shown += "," + cells.substr(0, cells.find_last_not_of(' ') + 1);
    EXPECT_EQ(callerScreen->text(row, col + 2, 1), " ") << "slot " << k;
  }
  EXPECT_EQ(shown, ",4,12,3,5,6,49,7,8,10,9");
  send("y");
  ASSERT_TRUE(settle("\x1b[12;37f"));
  send("q");
  ASSERT_TRUE(settle("quit?"));
  send("y");
  EXPECT_EQ(finish(), 0);
  auto tickets = platform::splitTextLines(dir.read("tickets.dat"));
  ASSERT_EQ(tickets.size(), 1u);
  EXPECT_EQ(tickets[0], "\"JOHN DOE\"" + shown);
}

// On a sysop's terminal smaller than 80 x 25 the status line takes its last two rows and the
// rows above show the caller's bottom rows, cut at the terminal's width, through screens that
// scroll (a paged list) and screens that are drawn in place.
TEST_F(Vt100Visit, SmallConsoleShowsTheStatusLineAndTheCallersBottomRows) {
  dir.write("lnumw.txt", numberedLines(45));
  struct Size {
    int rows, cols;
    const char* notice;
  };
  for (const Size size : {Size{24, 80, "Terminal 80x24: row 1 of 80x25 not shown"},
                          Size{25, 70, "Terminal 70x25: columns 71-80 of 80x25 not shown"}}) {
    SCOPED_TRACE(size.notice);
    dir.write("lptoday.dat", "JOHN NOBODY\r\n");
    caller.clear();
    seen = 0;
    consoleFed = 0;
    callerClosed = false;
    start(size.rows, size.cols);
    const int offset = 25 - size.rows;
    auto expectMirror = [&](const std::string& what) {
      for (int row = 1; row <= size.rows - 2; ++row) {
        EXPECT_EQ(callerScreen->text(row + offset, 1, size.cols), consoleScreen->text(row))
            << what << ", terminal row " << row;
      }
      EXPECT_NE(consoleScreen->text(size.rows - 1).find("JOHN DOE"), std::string::npos) << what;
      EXPECT_NE(consoleScreen->text(size.rows).find("HOME=Help"), std::string::npos) << what;
    };
    ASSERT_TRUE(settle("Continue"));
    EXPECT_NE(door->output().find(size.notice), std::string::npos);
    send("\r");
    ASSERT_TRUE(settle("\x1b[12;37f"));
    expectMirror("menu");
    send("v");
    ASSERT_TRUE(settle("winners?"));
    send("y");
    for (int page = 1; page <= 3; ++page) {
      ASSERT_TRUE(settle("Continue"));
      expectMirror("results list, page " + std::to_string(page));
      send("\r");
    }
    ASSERT_TRUE(settle("\x1b[12;37f"));
    expectMirror("menu again");
    send("q");
    ASSERT_TRUE(settle("quit?"));
    send("y");
    EXPECT_EQ(finish(), 0);
    ::close(callerFd);
    callerFd = -1;
  }
}

}  // namespace
}  // namespace qz::test
