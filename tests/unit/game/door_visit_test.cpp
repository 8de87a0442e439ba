// A whole visit in-process: start-up from a real configuration file and DOOR.SYS, the game's
// screens from share/, the caller's keys on a scripted line and time on a fake clock.
#include "game/door_visit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "game/lotto_state.h"
#include "gamedata/tickets.h"
#include "storage/files.h"
#include "support/door_harness.h"
#include "support/game_dir.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"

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

// The name typed at a local visit's logon prompt is kept as the game's records can hold it, as a
// drop file's is: its ticket reads back under that name.
TEST_F(VisitTest, ALocalVisitsTypedNameIsOneTheRecordsHold) {
  std::int64_t at = 0;
  for (char c : std::string("Al \"Ace\" Bo\r")) door.press(std::string(1, c), at += 100);
  for (const char* key : {"\r", "c", "y", "q", "y"}) door.press(key, at += kSecond);
  EXPECT_EQ(door.run([&] { doorVisit(v, "LOCAL"); }), 0);
  const std::string ticket = platform::splitTextLines(dir.read("tickets.dat")).at(0);
  EXPECT_EQ(ticket.rfind("\"AL 'ACE' BO\",", 0), 0u) << ticket;
  gamedata::TicketRecord read;
  EXPECT_TRUE(gamedata::parseTicketLine(ticket, read));
  EXPECT_EQ(read.playerName, "AL 'ACE' BO");
  EXPECT_EQ(platform::splitTextLines(dir.read("lptoday.dat")).back(), "AL 'ACE' BO");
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

// Totals at their largest: the opening screen shows them as they are, a visit and a ticket leave
// them there, and the quit says goodbye.
TEST_F(VisitTest, TotalsAtTheirLargestStayThere) {
  dir.write("lstats.dat", "2147483647\r\n2147483647\r\n3\r\n");
  std::string opening;
  door.clock.at(500, [&] {
    test::VtermScreen screen(test::VtermScreen::Charset::Cp437, 24);
    screen.feed(door.line.sent());
    opening = screen.text(13, 57, 11) + "|" + screen.text(16, 60, 11);
  });
  keys("\r", 1 * kSecond);
  keys("c", 2 * kSecond);
  keys("y", 3 * kSecond);
  keys("q", 4 * kSecond);
  keys("y", 5 * kSecond);
  EXPECT_EQ(visit(), 0);
  EXPECT_EQ(opening, " 2147483647| 2147483647");
  EXPECT_EQ(v.lotto.stats.doorVisits, 2147483647);
  EXPECT_EQ(v.lotto.stats.ticketsSold, 2147483647);
  EXPECT_EQ(platform::splitTextLines(dir.read("tickets.dat")).size(), 1u);
  EXPECT_EQ(dir.read("lstats.dat"), "2147483647\r\n2147483647\r\n3\r\n");
  EXPECT_NE(door.line.sent().find("Thank you for using"), std::string::npos);
  EXPECT_FALSE(dir.exists("PORTCO.ERR"));
}

// lstats.dat spoilt while the caller plays: the quit still says goodbye and writes the drop file
// back; the failure is logged and named for standard error.
TEST_F(VisitTest, TotalsThatCannotBeSavedStillEndWithTheGoodbye) {
  struct Case {
    const char* lstats;
    const char* failure;
  };
  const Case cases[] = {{"2147483648\r\n100\r\n3\r\n", "lstats.dat: Overflow"},
                        {"41\r\n", "lstats.dat: Input Past End"}};
  for (const auto& c : cases) {
    TempDir game;
    writeGameDirectory(game);
    game.write("DOOR.SYS", doorSysFor("John Doe", "COM0:STDIO"));
    DoorHarness visitor;
    visitor.clock.at(1500, [&] { game.write("lstats.dat", c.lstats); });
    visitor.type("\r", 1 * kSecond);
    // A minute later, so that the drop file shows it was written back.
    visitor.type("q", 65 * kSecond);
    visitor.type("y", 66 * kSecond);
    EXPECT_EQ(visitor.run([&] { doorVisit(visitor.v, "qzlotto.cfg FD"); }), 0) << c.failure;
    EXPECT_NE(visitor.line.sent().find("Thank you for using"), std::string::npos) << c.failure;
    EXPECT_EQ(platform::splitTextLines(game.read("DOOR.SYS")).at(18).substr(0, 2), "59")
        << c.failure;
    EXPECT_EQ(game.read("lstats.dat"), c.lstats) << c.failure;
    EXPECT_NE(game.read("PORTCO.ERR").find("ERROR # "), std::string::npos) << c.failure;
    EXPECT_EQ(visitor.v.door.startUpFailures, std::vector<std::string>{c.failure});
  }
}

// The ten slots on the caller's screen, "," before each number as tickets.dat has it; a slot
// with anything beyond its two digits reads "?".
std::string slotsShown(const test::VtermScreen& screen) {
  std::string shown;
  for (int k = 1; k <= 10; ++k) {
    const int row = k <= 5 ? 16 + k : 11 + k;
    const std::string cells = screen.text(row, k <= 5 ? 39 : 55, 3);
    const std::size_t end = cells.find_last_not_of(' ');
    shown += "," + (cells[2] != ' ' ? std::string("?") : cells.substr(0, end + 1));
  }
  return shown;
}

// A typed ticket with refused entries of every kind, then a quick pick, for each high number the
// utility takes and for some only a hand-edited sysop.cfg can give: the slots show what
// tickets.dat keeps, or the refusal stays whole on the menu.
TEST(TicketSlots, ShowWhatTicketsDatKeepsForEveryHighNumber) {
  const int highNumbers[] = {10, 49, 99, 100, 150, 9};
  for (const int high : highNumbers) {
    SCOPED_TRACE("high number " + std::to_string(high));
    TempDir game;
    writeGameDirectory(game);
    game.write("DOOR.SYS", doorSysFor("John Doe", "COM0:STDIO"));
    game.write("sysop.cfg", platform::crlfLines({"4a", "4b", "5a", "5b", "6a", "6b", "lotto.ans",
                                                 "lotto.asc", std::to_string(high), "5"}));
    DoorHarness door;
    const bool playable = high >= 10 && high <= 99;
    std::int64_t at = 1 * kSecond;
    auto key = [&](const std::string& bytes) {
      door.type(bytes, at);
      at += kSecond;
    };
    std::vector<std::string> shown;
    auto snapshot = [&](const std::function<std::string(const test::VtermScreen&)>& read) {
      door.clock.at(at - kSecond / 2, [&door, &shown, read] {
        test::VtermScreen screen(test::VtermScreen::Charset::Cp437, 24);
        screen.feed(door.line.sent());
        shown.push_back(read(screen));
      });
    };
    key("\r");
    key("p");
    if (playable) {
      // Slot k takes high - k + 1, after a refusal: 0, the number before, one above the high
      // number (or a letter), a negative, a fraction.
      const std::string refusals[] = {"0\r", "", "", "-1", ".5"};
      for (int k = 1; k <= 10; ++k) {
        const int number = high - k + 1;
        if (k <= 5 && k != 2 && k != 3) key(refusals[k - 1]);
        if (k == 2) key(std::to_string(high) + (high < 10 ? "\r" : ""));
        if (k == 3) key(high < 99 ? std::to_string(high + 1) : "x\r");
        key(std::to_string(number) + (number < 10 ? "\r" : ""));
      }
      snapshot(slotsShown);
      key("y");
      key("c");
      snapshot(slotsShown);
      key("y");
    } else {
      snapshot([](const test::VtermScreen& screen) { return screen.text(22); });
      key("c");
      snapshot([](const test::VtermScreen& screen) { return screen.text(22); });
    }
    key("q");
    key("y");
    EXPECT_EQ(door.run([&] { doorVisit(door.v, "qzlotto.cfg FD"); }), 0);
    if (playable) {
      const auto tickets = platform::splitTextLines(game.read("tickets.dat"));
      ASSERT_EQ(tickets.size(), 2u);
      ASSERT_EQ(shown.size(), 2u);
      std::string typed;
      for (int k = 1; k <= 10; ++k) typed += "," + std::to_string(high - k + 1);
      EXPECT_EQ(shown[0], typed);
      EXPECT_EQ(tickets[0], "\"JOHN DOE\"" + shown[0]);
      EXPECT_EQ(tickets[1], "\"JOHN DOE\"" + shown[1]);
    } else {
      EXPECT_FALSE(game.exists("tickets.dat"));
      const std::string refusal = std::string("No ticket can be made: the high number is ") +
                                  (high < 10 ? "below 10." : "above 99.");
      const std::string row(std::string((80 - refusal.size()) / 2 - 1, ' ') + refusal);
      ASSERT_EQ(shown.size(), 2u);
      for (const std::string& text : shown) EXPECT_EQ(text.substr(0, row.size()), row);
    }
  }
}

}  // namespace
}  // namespace qz::game
