// The caller's keys, the sysop's keys and the time guards of the real program: the caller on a
// socketpair as standard input/output (FD), a pty as the sysop's console, a DOOR.SYS and a game
// directory in a temporary folder. Visits that wait out a time-out run on a clock made faster
// through QZLOTTO_CLOCK, so that four idle minutes take seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "storage/files.h"
#include "support/door_session.h"
#include "support/game_dir.h"
#include "support/temp_dir.h"

namespace qz::test {
namespace {

constexpr const char* kMenuDrawn = "\x1b[12;37f";  // the tickets-left field
// How much faster the door's clock runs in the visits that wait out a time-out.
constexpr int kFast = 40;
constexpr const char* kTimeoutText = "Keyboard timeout after 4.0 minutes . . .";

// One run of the door on `dir`, its clock starting at noon and running `speed` times as fast.
std::unique_ptr<DoorSession> startDoor(const TempDir& dir, int speed) {
  std::string clock = "2026-12-20 12:00:00";
  if (speed > 1) clock += " x" + std::to_string(speed);
  return std::make_unique<DoorSession>(DoorSpec{
      .dir = dir.path(),
      .args = {"qzlotto.cfg", "FD"},
      .env = {{"QZLOTTO_CLOCK", clock}, {"QZLOTTO_SEED", "7"}},
  });
}

class InputTime : public ::testing::Test {
 protected:
  void SetUp() override { writeGameDirectory(dir); }
  void writeDoorSys(const char* screenDisplay = "Y") { writeDoorSysIn(dir, screenDisplay); }
  static void writeDoorSysIn(const TempDir& game, const char* screenDisplay = "Y") {
    std::vector<std::string> lines = platform::splitTextLines(doorSysFor("John Doe", "COM1:"));
    lines.at(5) = screenDisplay;
    game.write("DOOR.SYS", platform::crlfLines(lines));
  }
  // The DOOR.SYS line of the minutes left, as the door wrote it back.
  std::string minutesWrittenBack() const { return minutesWrittenBackIn(dir); }
  static std::string minutesWrittenBackIn(const TempDir& game) {
    return platform::splitTextLines(game.read("DOOR.SYS")).at(18);
  }
  // Past the opening screen to the menu.
  static void toTheMenu(DoorSession& run) {
    ASSERT_TRUE(run.caller().until("Press"));
    run.caller().send("\r");
    ASSERT_TRUE(run.caller().until(kMenuDrawn));
    ASSERT_TRUE(run.caller().until("\x1b[0m"));
  }
  // From the menu: Q, then Y at the question, and the door's goodbye and exit.
  static void quitFromTheMenu(DoorSession& run) {
    run.caller().send("q");
    ASSERT_TRUE(run.caller().until("Are you sure you want to quit?"));
    run.caller().send("Y");
    ASSERT_TRUE(run.caller().until("Thank you for using"));
    EXPECT_EQ(run.exitStatus(10000), 0);
  }

  TempDir dir;
};

// Linux terminals send DEL (127) for their Backspace key: it erases like Backspace (8).
TEST_F(InputTime, DeleteFromTheCallerErasesLikeBackspace) {
  writeDoorSys();
  auto door = startDoor(dir, 1);
  DoorSession& run = *door;
  toTheMenu(run);
  run.caller().send("p");
  ASSERT_TRUE(run.caller().until(">"));
  run.caller().send("4\x7f");
  ASSERT_TRUE(run.caller().until("\b \b"));
  EXPECT_EQ(run.caller().screen().text(17, 39, 1), " ");
  run.caller().send("7\r");
  ASSERT_TRUE(run.caller().until("\x1b[18;38f"));  // slot 2 asked: the entry of slot 1 is done
  EXPECT_EQ(run.caller().screen().text(17, 39, 2), "7 ");
  run.caller().send("2\r3\r4\r5\r6\r8\r9\r10\r11\r");
  ASSERT_TRUE(run.caller().until("\x1b[19;64f"));
  run.caller().send("y");
  ASSERT_TRUE(run.caller().until(kMenuDrawn));
  quitFromTheMenu(run);
  EXPECT_EQ(dir.read("tickets.dat"), "\"JOHN DOE\",7,2,3,4,5,6,8,9,10,11\r\n");
}

// With the local display off (DOOR.SYS line 6 N) the time left is still counted: the visit goes
// on and the caller's minutes go back whole.
TEST_F(InputTime, LocalDisplayOffKeepsTheCallersTime) {
  writeDoorSys("N");
  auto door = startDoor(dir, 1);
  DoorSession& run = *door;
  toTheMenu(run);
  quitFromTheMenu(run);
  EXPECT_EQ(run.caller().received().find("Sorry, but your time has expired!"), std::string::npos);
  EXPECT_EQ(minutesWrittenBack(), "60");
}

// A caller who stops typing at a typed number or at the quit question: those prompts give up
// after 180 seconds and ask again, but the idle time counts on from the last key.
TEST_F(InputTime, IdleCallerAtARepeatedPromptIsTimedOut) {
  // The visits side by side, each in a game folder of its own.
  struct Visit {
    const char* key;
    std::unique_ptr<TempDir> dir = std::make_unique<TempDir>();
    std::unique_ptr<DoorSession> run{};
  };
  Visit visits[] = {{.key = "p"}, {.key = "q"}};
  for (Visit& v : visits) {
    writeGameDirectory(*v.dir);
    v.dir->write("lptoday.dat", "JOHN NOBODY\r\n");  // the caller has not played today
    writeDoorSysIn(*v.dir);
    v.run = startDoor(*v.dir, kFast);
  }
  for (Visit& v : visits) {
    SCOPED_TRACE(v.key);
    DoorSession& run = *v.run;
    toTheMenu(run);
    run.caller().send(v.key);
  }
  for (Visit& v : visits) {
    SCOPED_TRACE(v.key);
    DoorSession& run = *v.run;
    // 241 s of the door's time are 6 s; its hour-long time limit would take 90 s.
    ASSERT_TRUE(run.caller().until(kTimeoutText, 30000));
    EXPECT_EQ(run.exitStatus(10000), 0);
    EXPECT_EQ(run.caller().received().find("Sorry, but your time has expired!"), std::string::npos);
    EXPECT_NE(minutesWrittenBackIn(*v.dir), "60");  // written back, four minutes on
  }
}

// The clock of every status repaint in what the console was sent: the five characters written
// at row 25, column 75, after the colour that goes before them.
std::vector<std::string> statusClocks(const std::string& console) {
  std::vector<std::string> clocks;
  const std::string at = "\x1b[25;75H";
  for (std::size_t pos = console.find(at); pos != std::string::npos;
       pos = console.find(at, pos + 1)) {
    std::size_t text = pos + at.size();
    // Past the colour sequences (ESC [, then up to a final byte from @ to ~).
    while (console.compare(text, 2, "\x1b[") == 0) {
      text += 2;
      while (text < console.size() && (console[text] < '@' || console[text] > '~')) ++text;
      ++text;
    }
    clocks.push_back(console.substr(text, 5));
  }
  return clocks;
}

// A caller idle at the menu until it gives up (after 240 s): the status line is repainted at
// every :00 and :30 of the clock, twice in each whole minute of the wait.
TEST_F(InputTime, IdleCallerAtTheMenuSeesTheStatusLineRefreshedEveryHalfMinute) {
  writeDoorSys();
  auto door = startDoor(dir, kFast);
  DoorSession& run = *door;
  toTheMenu(run);
  EXPECT_EQ(run.exitStatus(30000), 0);
  run.console().settle();
  const std::vector<std::string> clocks = statusClocks(run.console().received());
  for (const char* minute : {"12:01", "12:02", "12:03"}) {
    EXPECT_EQ(std::count(clocks.begin(), clocks.end(), minute), 2) << minute;
  }
}

// Every key of the sysop's is activity, also those the door has no use for, and Alt with a
// letter is that Alt key: Alt-V is not Esc and a V, which would open the results.
TEST_F(InputTime, EverySysopKeyIsActivityAndAltLettersAreKeysOfTheirOwn) {
  writeDoorSys();
  auto door = startDoor(dir, kFast);
  DoorSession& run = *door;
  ASSERT_TRUE(run.caller().until("Press"));
  const char* keys[] = {
      "\x1bOP",     // F1
      "\x1b[F",     // End
      "\x1b[1;2A",  // Shift-Up
      "\x1b[24~",   // F12
      "\x1b[1;5D",  // Ctrl-Left
      "\x1bk",      // Alt-K
  };
  // A key every 50 s of the door's time keeps the visit for 300 s, past the 240 s time-out.
  for (const char* key : keys) {
    ASSERT_FALSE(run.caller().until(kTimeoutText, 50 * 1000 / kFast)) << key + 1;
    run.console().send(key);
  }
  EXPECT_FALSE(run.caller().until(kTimeoutText, 50 * 1000 / kFast));
  run.caller().send("\r");  // the opening screen waited for the caller all along
  ASSERT_TRUE(run.caller().until(kMenuDrawn));
  ASSERT_TRUE(run.caller().until("\x1b[0m"));
  run.console().send("\x1bv");  // Alt-V
  EXPECT_FALSE(run.caller().until("Would you like to see", 20 * 1000 / kFast));
  quitFromTheMenu(run);
  EXPECT_EQ(run.caller().received().find("Would you like to see"), std::string::npos);
  EXPECT_EQ(run.caller().received().find(kTimeoutText), std::string::npos);
}

}  // namespace
}  // namespace qz::test
