// A whole visit in-process: start-up from a real configuration file and DOOR.SYS, the game's
// screens from share/, the caller's keys on a scripted line and time on a fake clock.
#include "game/door_visit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "game/lotto_state.h"
#include "storage/files.h"
#include "support/door_harness.h"
#include "support/game_dir.h"
#include "support/temp_dir.h"

namespace qz::game {
namespace {

using DoorHarness = test::BasicDoorHarness<GameVisit>;
using test::doorSysFor;
using test::TempDir;
using test::writeGameDirectory;

constexpr std::int64_t kSecond = 1000;

// The lines of a DOOR.SYS for a remote caller on standard input/output.

class VisitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeGameDirectory(dir);
    dir.write("DOOR.SYS", doorSysFor("John Doe", "COM0:STDIO"));
  }

  // Runs the visit to its end; the exit status.
  int visit() {
    return door.run([&] { doorVisit(v, "qzlotto.cfg FD"); });
  }
  void keys(std::string bytes, std::int64_t atMillis) { door.type(std::move(bytes), atMillis); }

  TempDir dir;
  DoorHarness door;
  GameVisit& v = door.v;
};

TEST_F(VisitTest, MenuLeftAloneEndsTheVisitWithoutSavingTheTotals) {
  keys("\r", 1 * kSecond);  // past the opening screen
  EXPECT_EQ(visit(), 0);
  EXPECT_EQ(dir.read("lstats.dat"), "41\r\n100\r\n3\r\n");
  EXPECT_EQ(dir.read("lptoday.dat"), "JOHN NOBODY\r\nJOHN DOE\r\n");
  EXPECT_NE(dir.read("lotto.log").find("JOHN DOE entered door on 12-20-2026 at "),
            std::string::npos);
  EXPECT_EQ(door.line.sent().find("Thank you for using"), std::string::npos);
  EXPECT_GE(door.clock.sleptMillis(), 240 * kSecond);
  // The drop file went back with the caller's time left.
  EXPECT_EQ(platform::splitTextLines(dir.read("DOOR.SYS")).at(18).substr(0, 2), "56");
}

TEST_F(VisitTest, ResultsQuestionTimesOutAfter180Seconds) {
  keys("\r", 1 * kSecond);
  keys("v", 2 * kSecond);
  EXPECT_EQ(visit(), 0);
  const std::string& sent = door.line.sent();
  EXPECT_NE(sent.find("Would you like to see a list of winners?"), std::string::npos);
  EXPECT_EQ(sent.find("Thank you for using"), std::string::npos);
  EXPECT_LT(door.clock.sleptMillis(), 200 * kSecond);
  EXPECT_EQ(dir.read("lstats.dat"), "41\r\n100\r\n3\r\n");
}

TEST_F(VisitTest, TimedOutNumberIsAskedAgainThenTheTicketIsBought) {
  keys("\r", 1 * kSecond);
  keys("P", 2 * kSecond);
  // Nothing for slot 1 for over 180 seconds: refused, asked again.
  keys("1\r2\r3\r4\r5\r6\r7\r8\r9\r10", 190 * kSecond);
  keys("y", 200 * kSecond);
  keys("Q", 201 * kSecond);
  keys("Y", 202 * kSecond);
  EXPECT_EQ(visit(), 0);
  EXPECT_EQ(dir.read("tickets.dat"), "\"JOHN DOE\",1,2,3,4,5,6,7,8,9,10\r\n");
  EXPECT_EQ(dir.read("lstats.dat"), "42\r\n101\r\n3\r\n");
  EXPECT_NE(door.line.sent().find("Thank you for using"), std::string::npos);
}

TEST_F(VisitTest, ConfirmationLeftAloneBuysTheQuickPick) {
  keys("\r", 1 * kSecond);
  keys("c", 2 * kSecond);
  keys("q", 190 * kSecond);
  keys("y", 191 * kSecond);
  EXPECT_EQ(visit(), 0);
  auto lines = platform::splitTextLines(dir.read("tickets.dat"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("\"JOHN DOE\",", 0), 0u);
  EXPECT_EQ(dir.read("lstats.dat"), "42\r\n101\r\n3\r\n");
}

// Keys typed before the keep question or the quit question was shown answer neither: the Enter
// after the two digits of slot 10, a Y typed with C, a Y typed with Q.
TEST_F(VisitTest, KeysTypedBeforeAQuestionAnswerNothing) {
  const char* const eachSecond[] = {
      "\r", "P", "1\r2\r3\r4\r5\r6\r7\r8\r9\r10\r", "n", "cy", "n", "qY", "N", "q", "y"};
  std::int64_t at = 0;
  for (const char* typed : eachSecond) keys(typed, at += kSecond);
  EXPECT_EQ(visit(), 0);
  EXPECT_FALSE(dir.exists("tickets.dat"));
  EXPECT_EQ(dir.read("lstats.dat"), "42\r\n100\r\n3\r\n");
  const std::string& sent = door.line.sent();
  std::size_t asked = 0;
  for (std::size_t at = sent.find("Are you sure"); at != std::string::npos;
       at = sent.find("Are you sure", at + 1))
    ++asked;
  EXPECT_EQ(asked, 2u);
}

TEST_F(VisitTest, AlreadyPlayedCallerChangesNoFile) {
  dir.write("lptoday.dat", "JOHN NOBODY\r\nJOHN DOE\r\n");
  keys("\r", 1 * kSecond);
  EXPECT_EQ(visit(), 0);
  EXPECT_FALSE(dir.exists("lotto.log"));
  EXPECT_EQ(dir.read("lptoday.dat"), "JOHN NOBODY\r\nJOHN DOE\r\n");
  EXPECT_EQ(dir.read("lstats.dat"), "41\r\n100\r\n3\r\n");
}

// The quit question's N goes back to the menu; however often, the visit reads its keys at the
// same depth of the stack.
TEST_F(VisitTest, QuitAnsweredNoReturnsToTheMenuWithoutGrowingTheStack) {
  constexpr int kRounds = 10000;
  // Each round takes a second: Q at a whole second, N half a second after the question.
  std::string doorSys = doorSysFor("John Doe", "COM0:STDIO");
  doorSys.replace(doorSys.find("\r\n3600\r\n60\r\n"), 12, "\r\n36000\r\n600\r\n");
  dir.write("DOOR.SYS", doorSys);
  door.line.keepSent(false);
  keys("\r", 1 * kSecond);
  for (int i = 0; i < kRounds; ++i) {
    keys("q", (2 + i) * kSecond);
    keys("n", (2 + i) * kSecond + 500);
  }
  keys("q", (2 + kRounds) * kSecond);
  keys("y", (2 + kRounds) * kSecond + 500);
  EXPECT_EQ(visit(), 0);
  EXPECT_GT(door.clock.monotonicMillis(), (2 + kRounds) * kSecond);  // the last Y came
  EXPECT_EQ(door.line.unread(), 0u);
  EXPECT_LT(door.line.readStackSpread(), 4096u);
  EXPECT_EQ(dir.read("lstats.dat"), "42\r\n100\r\n3\r\n");
}

}  // namespace
}  // namespace qz::game
