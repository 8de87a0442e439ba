// The caller's cursor and function keys at every prompt of a visit to the real program: the
// caller on a VT100-rule terminal of 80 x 24 (libvterm) on a socketpair. Whatever a terminal
// sends for Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del and F1 to F12 changes
// nothing: the door sends nothing back (no echo, no page, no screen), buys no ticket and stays.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>

#include "storage/files.h"
#include "support/door_session.h"
#include "support/game_dir.h"
#include "support/temp_dir.h"

namespace qz::test {
namespace {

// The keys of each kind of terminal, in the order above where it has them all.
const std::string kEveryKey = std::string{} +
                              // xterm, normal and application cursor keys, and modified keys
                              "\x1b[A\x1b[B\x1b[D\x1b[C\x1b[H\x1b[F\x1b[5~\x1b[6~\x1b[2~\x1b[3~"
                              "\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~"
                              "\x1b[21~\x1b[23~\x1b[24~"
                              "\x1bOA\x1bOB\x1bOD\x1bOC\x1bOH\x1bOF"
                              "\x1b[1;2A\x1b[1;5C\x1b[1;3H\x1b[5;5~\x1b[1;2P\x1b[15;2~\x1b[24;8~"
                              // VT220 and the Linux console
                              "\x1b[1~\x1b[4~\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"
                              // rxvt
                              "\x1b[7~\x1b[8~\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[2$\x1b[a\x1bOa"
                              // ANSI-BBS terminals
                              "\x1b[K\x1b[@\x1b[V\x1b[U\x1bOt";

// Keys whose letters are the game's own, each byte sent on its own.
const char* const kSplitKeys[] = {"\x1b[C", "\x1b[H", "\x1bOP", "\x1bOQ", "\x1b[D", "\x1b[1;5C"};

class CallerKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    // A door that wrongly ended at a key fails the test, not the test program.
    previousPipe = std::signal(SIGPIPE, SIG_IGN);
    writeGameDirectory(dir);
    dir.write("DOOR.SYS", doorSysFor("John Doe", "COM1:"));
    std::vector<std::string> lines;
    for (int n = 1; n <= 45; ++n) lines.push_back("Listed line " + std::to_string(n));
    dir.write("lnumw.txt", platform::crlfLines(lines));
    dir.write("lotto7.dat", "Winners of the week\r\nMAX POWER\r\n");
  }

  void TearDown() override { std::signal(SIGPIPE, previousPipe); }

  void start() {
    door = std::make_unique<DoorSession>(
        DoorSpec{.dir = dir.path(),
                 .args = {"qzlotto.cfg", "FD"},
                 .env = {{"QZLOTTO_CLOCK", "2026-12-20 12:00:00"}, {"QZLOTTO_SEED", "7"}}});
  }
  SessionEnd& caller() { return door->caller(); }
  void send(const std::string& keys) { ASSERT_TRUE(caller().send(keys)); }

  // Waits for the prompt after `marker`, then presses every key there: nothing comes back.
  void everyKeyAt(const std::string& marker, const std::string& what, bool split = false) {
    if (HasFatalFailure()) return;
    ASSERT_TRUE(caller().settleAfter(marker, 120)) << what;
    const std::size_t before = caller().received().size();
    send(kEveryKey);
    if (split) {
      for (const char* key : kSplitKeys) {
        for (const char* byte = key; *byte != '\0' && !HasFatalFailure(); ++byte) {
          send(std::string(1, *byte));
          std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
      }
    }
    caller().settle(150);
    EXPECT_EQ(caller().received().substr(before), "") << what;
    EXPECT_FALSE(caller().ended()) << what;
  }

  // At slot 1 of a typed ticket: 1 to 9 into slots 1 to 9, until slot 10 is asked.
  void numbersToSlotTen() {
    for (const char* number : {"1\r", "2\r", "3\r", "4\r", "5\r", "6\r", "7\r", "8\r", "9\r"}) {
      send(number);
      ASSERT_TRUE(caller().settleAfter(">", 120)) << number;
    }
  }

  TempDir dir;
  std::unique_ptr<DoorSession> door;
  void (*previousPipe)(int) = SIG_DFL;
};

TEST_F(CallerKeys, ChangeNothingAtAnyPromptOfAVisit) {
  start();
  everyKeyAt("Continue", "opening");
  send("\r");
  everyKeyAt("\x1b[12;37f", "menu", true);
  send("p");
  everyKeyAt(">", "ticket entry, slot 1");
  numbersToSlotTen();
  EXPECT_EQ(caller().screen().text(17, 39, 3), "1  ");
  everyKeyAt("", "ticket entry, slot 10");
  send("10");
  everyKeyAt("\x1b[19;64f", "ticket confirmation", true);
  send("n");
  everyKeyAt("\x1b[12;37f", "menu after the ticket");
  EXPECT_EQ(caller().screen().text(12, 37, 2), " 5");
  send("v");
  everyKeyAt("winners?", "results question");
  send("y");
  for (int page = 1; page <= 3; ++page) {
    everyKeyAt("Continue", "results list, page " + std::to_string(page));
    send("\r");
  }
  send("w");
  everyKeyAt("days?", "week question");
  send("n");
  send("s");
  everyKeyAt("Continue", "prizes");
  send("\r");
  send("h");
  for (int page = 1; page <= 3; ++page) {
    everyKeyAt("Continue", "help page " + std::to_string(page));
    send("\r");
  }
  send("q");
  everyKeyAt("quit?", "quit question", true);
  send("n");
  everyKeyAt("\x1b[12;37f", "menu after the quit question");
  send("q");
  ASSERT_TRUE(caller().settleAfter("quit?", 120));
  send("y");
  EXPECT_EQ(door->exitStatus(10000), 0);
  EXPECT_FALSE(dir.exists("tickets.dat"));
  EXPECT_EQ(dir.read("lstats.dat"), "42\r\n100\r\n3\r\n");
}

TEST_F(CallerKeys, ChangeNothingAtTheSecondVisitsNotice) {
  dir.write("lptoday.dat", "JOHN NOBODY\r\nJOHN DOE\r\n");
  start();
  everyKeyAt("Continue", "second visit's notice", true);
  send("\r");
  EXPECT_EQ(door->exitStatus(10000), 0);
  EXPECT_FALSE(dir.exists("lotto.log"));
  EXPECT_EQ(dir.read("lptoday.dat"), "JOHN NOBODY\r\nJOHN DOE\r\n");
}

// The Enter after the two digits of slot 10 was typed before the question: it buys nothing; the
// N pressed after the question drops the ticket.
TEST_F(CallerKeys, TypeAheadDoesNotAnswerTheKeepQuestion) {
  start();
  ASSERT_TRUE(caller().settleAfter("Continue", 120));
  send("\r");
  ASSERT_TRUE(caller().settleAfter("\x1b[12;37f", 120));
  send("p");
  ASSERT_TRUE(caller().settleAfter(">", 120));
  numbersToSlotTen();
  send("10\r");
  ASSERT_TRUE(caller().settleAfter("\x1b[19;64f", 250));
  EXPECT_EQ(caller().screen().text(19, 64, 2), "> ");  // asked, and not answered
  send("n");
  ASSERT_TRUE(caller().settleAfter("\x1b[12;37f", 120));
  EXPECT_EQ(caller().screen().text(12, 37, 2), " 5");
  send("qy");  // the Y typed with Q answers nothing either
  ASSERT_TRUE(caller().settleAfter("quit?", 250));
  EXPECT_FALSE(caller().ended());
  send("y");
  EXPECT_EQ(door->exitStatus(10000), 0);
  EXPECT_FALSE(dir.exists("tickets.dat"));
}

}  // namespace
}  // namespace qz::test
