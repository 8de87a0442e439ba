// The caller on a VT100-rule terminal (libvterm: a clear does not home the cursor), 24 rows, and
// the sysop on a UTF-8 pty console: every screen of a visit must look the same on both, rows 1
// to 23, and what the caller sees in the ticket slots must be what tickets.dat keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "storage/files.h"
#include "support/door_session.h"
#include "support/game_dir.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"

namespace qz::test {
namespace {

std::string numberedLines(int count) {
  std::vector<std::string> lines;
  for (int n = 1; n <= count; ++n) lines.push_back("Paged line " + std::to_string(n));
  return platform::crlfLines(lines);
}

// The door in `dir` with the sysop's terminal at `rows` x `cols`.
std::unique_ptr<DoorSession> startDoor(const TempDir& dir, int rows = 25, int cols = 80) {
  return std::make_unique<DoorSession>(DoorSpec{.dir = dir.path(),
                                                .args = {"qzlotto.cfg", "FD"},
                                                .env = {{"QZLOTTO_CLOCK", "2026-12-20 12:00:00"},
                                                        {"QZLOTTO_SEED", "7"},
                                                        {"LANG", "C.UTF-8"},
                                                        {"LC_ALL", "C.UTF-8"}},
                                                .rows = rows,
                                                .cols = cols});
}

// Reads both screens until `marker` has reached the caller and nothing more comes for a
// moment.
::testing::AssertionResult settled(DoorSession& door, const std::string& marker) {
  return door.caller().settleAfter(marker, 120);
}

class Vt100Visit : public ::testing::Test {
 protected:
  void SetUp() override {
    writeGameDirectory(dir);
    dir.write("DOOR.SYS", doorSysFor("John Doe", "COM1:"));
  }

  void start() { door = startDoor(dir); }
  ::testing::AssertionResult settle(const std::string& marker) { return settled(*door, marker); }
  void send(const std::string& keys) { ASSERT_TRUE(door->caller().send(keys)); }
  int finish() { return door->exitStatus(10000); }
  const VtermScreen& callerScreen() const { return door->caller().screen(); }
  const VtermScreen& consoleScreen() const { return door->console().screen(); }

  // The caller's screen against what an ANSI-BBS terminal makes of the same bytes, row for row.
  void expectSameOnAnsiBbs(const std::string& what) {
    const std::string& received = door->caller().received();
    bbsScreen.feed(std::string_view(received).substr(bbsFed));
    bbsFed = received.size();
    for (int row = 1; row <= callerScreen().rows(); ++row) {
      EXPECT_EQ(bbsScreen.text(row), callerScreen().text(row))
          << what << ", row " << row << " on an ANSI-BBS terminal";
    }
  }
  // Rows 1 to 23 of the caller's screen against the sysop's, glyphs and colours, and against an
  // ANSI-BBS terminal's.
  void expectSameScreens(const std::string& what) {
    expectSameOnAnsiBbs(what);
    for (int row = 1; row <= 23; ++row) {
      EXPECT_EQ(callerScreen().text(row), consoleScreen().text(row)) << what << ", row " << row;
      for (int col = 1; col <= 80; ++col) {
        if (callerScreen().glyph(row, col) == U' ' && consoleScreen().glyph(row, col) == U' ') {
          continue;  // the foreground of a blank is not seen
        }
        ASSERT_EQ(callerScreen().attr(row, col), consoleScreen().attr(row, col))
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

  // From the menu: the results and their list of three pages, the week and its list, and back;
  // `atPage` and `atWeek` look at the lists.
  void readTheLists(const std::function<void(int)>& atPage = {},
                    const std::function<void()>& atWeek = {}) {
    send("v");
    screenAt("winners?", "results");
    send("y");
    for (int page = 1; page <= 3; ++page) {
      screenAt("Continue", "results list, page " + std::to_string(page));
      if (atPage) atPage(page);
      send("\r");
    }
    screenAt("\x1b[12;37f", "menu after the results");
    send("w");
    screenAt("days?", "week");
    send("y");
    screenAt("Continue", "week list");
    if (atWeek) atWeek();
    send("\r");
    screenAt("\x1b[12;37f", "menu after the week");
  }

  TempDir dir;
  std::unique_ptr<DoorSession> door;
  VtermScreen bbsScreen{VtermScreen::Charset::Cp437, 24, 80, VtermScreen::Rules::AnsiBbs};
  std::size_t bbsFed = 0;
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
  readTheLists();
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

// Lines that fill column 80, in a plain opening screen and in the paged lists: each takes one row
// on the caller's VT100 terminal and on an ANSI-BBS one, so the totals stand beside their labels
// and every page ends on row 21, clear of the pause.
TEST_F(Vt100Visit, FullRowsTakeOneRowOnEitherKindOfTerminal) {
  const std::string rule(80, '=');
  std::vector<std::string> opening = {rule, "Welcome to the lotto"};
  while (opening.size() < 12) opening.push_back("");
  opening.push_back("Door visits so far");  // row 13; the total at column 57
  opening.push_back(rule);
  opening.push_back("");
  opening.push_back("Tickets sold so far");  // row 16; the total at column 60
  dir.write("lot1.dat", platform::crlfLines(opening));
  std::vector<std::string> list;
  for (int n = 1; n <= 45; ++n) {
    list.push_back(n % 4 == 1 ? std::string(80, '-') : "Listed line " + std::to_string(n));
  }
  dir.write("lnumw.txt", platform::crlfLines(list));
  dir.write("lotto7.dat", platform::crlfLines({rule, "", "Winners of the week", rule}));
  start();
  // A plain screen shown without a clear is in the caller's own colours, white on the console:
  // the text only.
  ASSERT_TRUE(settle("Continue"));
  expectSameOnAnsiBbs("opening");
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(callerScreen().text(row), consoleScreen().text(row)) << "opening, row " << row;
  }
  EXPECT_EQ(callerScreen().text(13, 1, 18), "Door visits so far");
  EXPECT_EQ(callerScreen().text(13, 57, 3), " 42");
  EXPECT_EQ(callerScreen().text(16, 60, 4), " 100");
  send("\r");
  screenAt("\x1b[12;37f", "menu");
  readTheLists(
      [&](int page) {
        const int last = page * 21 < 45 ? page * 21 : 45;
        const std::string& lastText = list[last - 1];
        EXPECT_EQ(callerScreen().text(last - (page - 1) * 21, 1, static_cast<int>(lastText.size())),
                  lastText)
            << "page " << page;
      },
      [&] {
        EXPECT_EQ(callerScreen().text(3, 1, 19), "Winners of the week");
        EXPECT_EQ(callerScreen().text(4), rule);
      });
  send("q");
  screenAt("quit?", "quit question");
  send("y");
  screenAt("tomorrow", "goodbye");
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
    std::string cells = callerScreen().text(row, col, 2);
    shown += "," + cells.substr(0, cells.find_last_not_of(' ') + 1);
    EXPECT_EQ(callerScreen().text(row, col + 2, 1), " ") << "slot " << k;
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

// On a sysop's terminal smaller than 80 x 25 the status line takes its last two rows, the first
// says what is cut, and the rows between show the caller's bottom rows, cut at the terminal's
// width, through screens that scroll (a paged list) and screens that are drawn in place.
TEST_F(Vt100Visit, SmallConsoleShowsTheStatusLineAndTheCallersBottomRows) {
  struct Size {
    int rows, cols;
    const char* notice;
  };
  const Size sizes[] = {Size{24, 80, "Terminal 80x24: rows 1-2 of 80x25 not shown"},
                        Size{25, 70, "Terminal 70x25: row 1 and columns 71-80 of 80x25 not shown"}};
  // The visits side by side, each in a game folder of its own.
  std::vector<std::unique_ptr<TempDir>> dirs;
  std::vector<std::unique_ptr<DoorSession>> doors;
  for (const Size size : sizes) {
    TempDir& game = *dirs.emplace_back(std::make_unique<TempDir>());
    writeGameDirectory(game);
    game.write("DOOR.SYS", doorSysFor("John Doe", "COM1:"));
    game.write("lnumw.txt", numberedLines(45));
    game.write("lptoday.dat", "JOHN NOBODY\r\n");
    doors.push_back(startDoor(game, size.rows, size.cols));
  }
  for (std::size_t i = 0; i < doors.size(); ++i) {
    const Size size = sizes[i];
    DoorSession& visit = *doors[i];
    SessionEnd& caller = visit.caller();
    SCOPED_TRACE(size.notice);
    const int offset = 25 - size.rows;
    auto expectMirror = [&](const std::string& what) {
      const VtermScreen& console = visit.console().screen();
      // The first row is the notice's.
      EXPECT_EQ(console.text(1, 1, static_cast<int>(std::strlen(size.notice))), size.notice)
          << what;
      for (int row = 2; row <= size.rows - 2; ++row) {
        EXPECT_EQ(caller.screen().text(row + offset, 1, size.cols), console.text(row))
            << what << ", terminal row " << row;
      }
      EXPECT_NE(console.text(size.rows - 1).find("JOHN DOE"), std::string::npos) << what;
      EXPECT_NE(console.text(size.rows).find("HOME=Help"), std::string::npos) << what;
    };
    ASSERT_TRUE(settled(visit, "Continue"));
    EXPECT_NE(visit.console().received().find(size.notice), std::string::npos);
    caller.send("\r");
    ASSERT_TRUE(settled(visit, "\x1b[12;37f"));
    expectMirror("menu");
    caller.send("v");
    ASSERT_TRUE(settled(visit, "winners?"));
    caller.send("y");
    for (int page = 1; page <= 3; ++page) {
      ASSERT_TRUE(settled(visit, "Continue"));
      expectMirror("results list, page " + std::to_string(page));
      caller.send("\r");
    }
    ASSERT_TRUE(settled(visit, "\x1b[12;37f"));
    expectMirror("menu again");
    caller.send("q");
    ASSERT_TRUE(settled(visit, "quit?"));
    caller.send("y");
  }
  for (std::size_t i = 0; i < doors.size(); ++i) {
    SCOPED_TRACE(sizes[i].notice);
    EXPECT_EQ(doors[i]->exitStatus(10000), 0);
  }
}

}  // namespace
}  // namespace qz::test
