// A caller's visit to the real program: the caller on a socketpair as standard input/output
// (FD), a pty as the sysop's console, a DOOR.SYS and a game directory in a temporary folder.
// What the caller's terminal shows is rendered by libvterm and read at the game's rows and
// columns.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "storage/files.h"
#include "support/door_session.h"
#include "support/game_dir.h"
#include "support/temp_dir.h"

namespace qz::test {
namespace {

class GameVisit : public ::testing::Test {
 protected:
  void SetUp() override {
    writeGameDirectory(dir);
    dir.write("DOOR.SYS", doorSysFor("John Doe", "COM1:"));
  }

  void start(const DoorSpec::Env& env = {{"QZLOTTO_CLOCK", "2026-12-20 12:00:00"},
                                         {"QZLOTTO_SEED", "7"}}) {
    door.reset();
    door = std::make_unique<DoorSession>(
        DoorSpec{.dir = dir.path(), .args = {"qzlotto.cfg", "FD"}, .env = env});
  }

  // Reads what the door sends until `marker` has arrived after the last one found.
  ::testing::AssertionResult until(const std::string& marker) {
    return door->caller().until(marker);
  }
  void send(const std::string& keys) { ASSERT_TRUE(door->caller().send(keys)); }
  // The exit status once the door has ended (reading the caller's side to its end).
  int finish() { return door->exitStatus(10000); }
  const VtermScreen& screen() const { return door->caller().screen(); }
  const std::string& received() const { return door->caller().received(); }

  TempDir dir;
  std::unique_ptr<DoorSession> door;
};

TEST_F(GameVisit, FirstEntryQuickPickAndQuit) {
  start();
  ASSERT_TRUE(until("Press"));
  EXPECT_EQ(screen().text(13, 57, 3), " 42");  // 41 stored visits and this one
  EXPECT_EQ(screen().text(16, 60, 4), " 100");
  EXPECT_EQ(screen().text(20, 58, 2), " 3");
  EXPECT_EQ(dir.read("lptoday.dat"), "JOHN NOBODY\r\nJOHN DOE\r\n");
  send("\r");
  ASSERT_TRUE(until("\x1b[12;37f"));
  ASSERT_TRUE(until("\x1b[0m"));
  EXPECT_EQ(screen().text(10, 47, 3), " 49");
  EXPECT_EQ(screen().text(11, 60, 2), " 5");
  EXPECT_EQ(screen().text(12, 37, 2), " 5");
  send("c");
  ASSERT_TRUE(until("\x1b[19;64f"));
  send("y");
  ASSERT_TRUE(until("\x1b[12;37f"));
  ASSERT_TRUE(until("\x1b[0m"));
  EXPECT_EQ(screen().text(12, 37, 2), " 4");
  EXPECT_EQ(screen().text(11, 60, 2), " 5");  // the allowance as it was at the start
  send("q");
  ASSERT_TRUE(until("Are you sure you want to quit?"));
  send("x");
  send("Y");
  ASSERT_TRUE(until("Thank you for using"));
  EXPECT_EQ(finish(), 0);
  auto tickets = platform::splitTextLines(dir.read("tickets.dat"));
  ASSERT_EQ(tickets.size(), 1u);
  EXPECT_EQ(tickets[0].rfind("\"JOHN DOE\",", 0), 0u);
  EXPECT_EQ(dir.read("lstats.dat"), "42\r\n101\r\n3\r\n");
  auto log = platform::splitTextLines(dir.read("lotto.log"));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("JOHN DOE entered door on 12-20-2026 at 12:00:", 0), 0u);
  // DOOR.SYS went back under the name it was found by, with the time left.
  EXPECT_EQ(platform::splitTextLines(dir.read("DOOR.SYS")).at(18), "60");
}

TEST_F(GameVisit, AlreadyPlayedCallerSeesTheNoticeAndNoFileChanges) {
  dir.write("lptoday.dat", "JOHN NOBODY\r\nJOHN DOE\r\n");
  start();
  ASSERT_TRUE(until("Press"));
  send("\r");
  EXPECT_EQ(finish(), 0);
  EXPECT_FALSE(dir.exists("lotto.log"));
  EXPECT_EQ(dir.read("lstats.dat"), "41\r\n100\r\n3\r\n");
}

// The caller hangs up at a prompt: the door ends within two seconds, writes DOOR.SYS back and
// leaves the sysop's terminal as it found it.
TEST_F(GameVisit, CallerHangingUpEndsTheVisitWithTheDropFileWrittenBack) {
  // The caller is on a socket, the console on a terminal of its own: a SIGHUP would be the
  // console's, so the host's signal is SIGTERM.
  for (bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal ? "SIGTERM" : "socket closed");
    dir.write("DOOR.SYS", doorSysFor("John Doe", "COM1:"));
    dir.write("lptoday.dat", "JOHN NOBODY\r\n");
    start();
    ASSERT_TRUE(until("Press"));
    const std::string before = dir.read("DOOR.SYS");
    auto hungUp = std::chrono::steady_clock::now();
    if (bySignal) {
      door->signal(SIGTERM);
    } else {
      door->caller().hangUp();
    }
    int status = door->wait(5000);
    auto took = std::chrono::steady_clock::now() - hungUp;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_LT(took, std::chrono::seconds(2));
    // Written back: the same lines in CR LF, DOOR.SYS under its own name.
    EXPECT_EQ(platform::splitTextLines(dir.read("DOOR.SYS")).at(9), "JOHN DOE");
    EXPECT_NE(dir.read("DOOR.SYS"), before);
    EXPECT_TRUE(sameSettings(door->console().settings(), door->console().settingsBefore()));
  }
}

// Typed entry refuses 0, a letter, a number above the high number, a repeat and a fraction, each
// asked again in the same slot; N at the confirmation drops the ticket.
TEST_F(GameVisit, TypedTicketRefusesWrongEntriesAndNDropsIt) {
  start();
  ASSERT_TRUE(until("Press"));
  send("\r");
  ASSERT_TRUE(until("\x1b[12;37f"));
  send("p");
  for (const char* entry : {"0\r", "x\r", "50", "7\r", "7\r", ".5"}) {
    ASSERT_TRUE(until(">")) << entry;
    send(entry);
  }
  ASSERT_TRUE(until("\x1b[18;38f"));  // slot 2 asked: 7 was the only entry taken
  EXPECT_EQ(screen().text(17, 39, 1), "7");
  send("11\r");  // two digits end the entry; the Enter goes to slot 3, which is refused
  for (const char* entry : {"12", "13", "14", "15", "16", "17", "18", "19"}) send(entry);
  ASSERT_TRUE(until("\x1b[19;64f"));
  EXPECT_EQ(screen().text(21, 55, 2), "19");
  send("n");
  ASSERT_TRUE(until("\x1b[12;37f"));
  ASSERT_TRUE(until("\x1b[0m"));
  EXPECT_EQ(screen().text(12, 37, 2), " 5");    // nothing bought
  EXPECT_EQ(screen().text(17, 37, 4), "    ");  // the slots are blank again
  send("q");
  ASSERT_TRUE(until("Are you sure"));
  send("y");
  EXPECT_EQ(finish(), 0);
  EXPECT_FALSE(dir.exists("tickets.dat"));
  EXPECT_EQ(dir.read("lstats.dat"), "42\r\n100\r\n3\r\n");
}

// An allowance of one from the per-caller list: after that ticket P and C are ignored and Q
// leaves without the question.
TEST_F(GameVisit, LastTicketOfTheAllowanceThenQuitWithoutTheQuestion) {
  dir.write("special.usr", "\"JOHN DOE\",3\r\n\"John Doe\",9\r\n\"JOHN DOE\",1\r\n");
  start();
  ASSERT_TRUE(until("Press"));
  send("\r");
  ASSERT_TRUE(until("\x1b[12;37f"));
  ASSERT_TRUE(until("\x1b[0m"));
  EXPECT_EQ(screen().text(11, 60, 2), " 1");
  send("c");
  ASSERT_TRUE(until("\x1b[19;64f"));
  send("y");
  ASSERT_TRUE(until("\x1b[12;37f"));
  ASSERT_TRUE(until("\x1b[0m"));
  EXPECT_EQ(screen().text(12, 37, 2), " 0");
  send("pc");  // ignored: no tickets left
  send("q");
  ASSERT_TRUE(until("Check back tomorrow"));
  EXPECT_EQ(received().find("Are you sure"), std::string::npos);
  EXPECT_EQ(finish(), 0);
  EXPECT_EQ(platform::splitTextLines(dir.read("tickets.dat")).size(), 1u);
  EXPECT_EQ(dir.read("lstats.dat"), "42\r\n101\r\n3\r\n");
}

// The information screens: V with Y shows the winners list, W with N, S the prizes, H with E
// stops after the first help page.
TEST_F(GameVisit, InformationScreens) {
  dir.write("lnumw.txt",
            "Results of lotto drawing for 12-19-2026\r\nMAX POWER had 2 numbers guessed "
            "correctly!\r\n");
  dir.write("lotto7.dat", "--=== Not Used Yet ===--\r\n");
  start();
  ASSERT_TRUE(until("Press"));
  send("\r");
  ASSERT_TRUE(until("\x1b[12;37f"));
  send("v");
  ASSERT_TRUE(until("Would you like to see a list of winners?"));
  EXPECT_EQ(screen().text(10, 19, 3), " 3 ");
  EXPECT_EQ(screen().text(12, 51, 2), " 5");
  send("y");
  ASSERT_TRUE(until("MAX POWER had 2 numbers guessed correctly!"));
  ASSERT_TRUE(until("Press"));
  send("\r");
  ASSERT_TRUE(until("\x1b[12;37f"));
  send("w");
  ASSERT_TRUE(until("days?"));
  send("n");
  ASSERT_TRUE(until("\x1b[12;37f"));
  send("s");
  ASSERT_TRUE(until("for all six!"));
  ASSERT_TRUE(until("Press"));
  send("\r");
  ASSERT_TRUE(until("\x1b[12;37f"));
  send("h");
  ASSERT_TRUE(until("to Exit"));
  send("e");
  ASSERT_TRUE(until("\x1b[12;37f"));  // back at the menu, the second page never shown
  send("q");
  ASSERT_TRUE(until("Are you sure"));
  send("y");
  EXPECT_EQ(finish(), 0);
  EXPECT_EQ(received().find("--=== Not Used Yet ===--"), std::string::npos);  // W answered N
}

// Another drop-file format: DORINFO1.DEF gives no full name; the player is first + last name.
TEST_F(GameVisit, DorinfoCallerPlaysUnderFirstAndLastName) {
  dir.write("qzlotto.cfg", "dorinfo1.def\r\nTest BBS\r\nJane\r\nSysop\r\n");
  dir.write("DORINFO1.DEF",
            std::string(platform::readFile(std::string(QZ_FIXTURES) + "/dropfile/dorinfo1.def")));
  start();
  ASSERT_TRUE(until("Press"));
  EXPECT_EQ(dir.read("lptoday.dat"), "JOHN NOBODY\r\nJOHN SMITH\r\n");
  send("\r");
  ASSERT_TRUE(until("\x1b[12;37f"));
  send("q");
  ASSERT_TRUE(until("Are you sure"));
  send("y");
  EXPECT_EQ(finish(), 0);
  auto lines = platform::splitTextLines(dir.read("DORINFO1.DEF"));
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[6], "JOHN");
  EXPECT_EQ(lines[7], "SMITH");
}

// Without QZLOTTO_SEED each visit seeds its quick pick from the system's entropy: two callers
// who enter in the same second (the clock stands still here) get different numbers.
TEST_F(GameVisit, TwoVisitsInOneSecondGetDifferentQuickPicks) {
  for (const char* name : {"John Doe", "Jane Roe"}) {
    dir.write("DOOR.SYS", doorSysFor(name, "COM1:"));
    start({{"QZLOTTO_CLOCK", "2026-12-20 12:00:00 frozen"}});
    ASSERT_TRUE(until("Press")) << name;
    send("\r");
    ASSERT_TRUE(until("\x1b[12;37f"));
    ASSERT_TRUE(until("\x1b[0m"));
    send("c");
    ASSERT_TRUE(until("\x1b[19;64f"));
    send("y");
    ASSERT_TRUE(until("\x1b[12;37f"));
    ASSERT_TRUE(until("\x1b[0m"));
    send("q");
    ASSERT_TRUE(until("Are you sure you want to quit?"));
    send("Y");
    ASSERT_TRUE(until("Thank you for using"));
    EXPECT_EQ(finish(), 0) << name;
  }
  auto tickets = platform::splitTextLines(dir.read("tickets.dat"));
  ASSERT_EQ(tickets.size(), 2u);
  EXPECT_EQ(tickets[0].rfind("\"JOHN DOE\",", 0), 0u);
  EXPECT_EQ(tickets[1].rfind("\"JANE ROE\",", 0), 0u);
  EXPECT_NE(tickets[0].substr(tickets[0].find(',')), tickets[1].substr(tickets[1].find(',')));
}

}  // namespace
}  // namespace qz::test
