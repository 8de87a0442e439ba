/*
 * Exercises the door's data files: tickets, totals, drawing results, today's callers, logs, day
 * files, joined files and bulletins. Changes that belong to the nightly run go through a Journal;
 * oneStep takes the lock, lets a stage queue its changes and commits them together, and problemsOf
 * also brings back the notes a stage returns. A missing source can be such a note and let the run
 * go on, while a RuntimeError leaves oneStep before the commit. Calls such as appendTicket and
 * markEnteredToday take no Journal and are made directly.
 */
#include <gtest/gtest.h>

#include <functional>

#include "gamedata/bulletins.h"
#include "gamedata/day_files.h"
#include "gamedata/entered_today.h"
#include "gamedata/file_commands.h"
#include "gamedata/game_stats.h"
#include "gamedata/lotto_log.h"
#include "gamedata/match_counts.h"
#include "gamedata/results_list.h"
#include "gamedata/sysop_log.h"
#include "gamedata/tickets.h"
#include "gamedata/winning_numbers.h"
#include "storage/game_lock.h"
#include "storage/journal.h"
#include "support/temp_dir.h"
#include "system/runtime_error.h"

namespace qz::gamedata {
namespace {

using platform::Journal;
using test::TempDir;

const platform::LocalTime kNight{2026, 12, 21, 2, 30, 5};

// The changes `stage` makes, made as the nightly run and the reset make theirs: in one step.
void oneStep(const std::function<void(Journal&)>& stage) {
  // The lock is declared first, so it exists before the journal that is built on it and is
  // released after the journal is gone. If the stage throws, commit is not reached.
  platform::GameLock lock;
  Journal journal(lock, "test run");
  stage(journal);
  journal.commit();
}

Problems problemsOf(const std::function<Problems(Journal&)>& stage) {
  Problems problems;
  // oneStep's stage returns nothing, so the notes leave through the captured variable and are
  // returned once the commit has succeeded.
  oneStep([&](Journal& journal) { problems = stage(journal); });
  return problems;
}

TEST(Tickets, OneFieldLinePerTicketInPurchaseOrder) {
  TempDir dir;
  // The numbers are stored in the order given, not sorted, and the name is quoted so that the
  // comma in "DOE, JANE" does not split it.
  appendTicket({"JOHN DOE", {3, 14, 15, 22, 35, 41, 1, 2, 4, 49}});
  appendTicket({"DOE, JANE", {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}});
  EXPECT_EQ(dir.read("tickets.dat"),
            "\"JOHN DOE\",3,14,15,22,35,41,1,2,4,49\r\n"
            "\"DOE, JANE\",10,9,8,7,6,5,4,3,2,1\r\n");
  EXPECT_EQ(ticketLine(sentinelTicket()), "\"Nobody\",0,0,0,0,0,0,0,0,0,0\r\n");
}

// A tickets.dat whose last line lost its line end (an editor's doing) still gets whole lines.
TEST(Tickets, AppendAfterALastLineWithoutItsEnd) {
  TempDir dir;
  dir.write("tickets.dat", "\"KIM LEE\",1,2,3,4,5,6,7,8,9,10");
  // Without a line end put in first, both tickets would share one line with far more than ten
  // numbers, and neither would count as well formed.
  appendTicket({"JOHN DOE", {3, 14, 15, 22, 35, 41, 1, 2, 4, 49}});
  TicketReader reader;
  TicketLine line;
  int wellFormed = 0;
  while (reader.next(line)) wellFormed += line.wellFormed ? 1 : 0;
  EXPECT_EQ(wellFormed, 2);
}

TEST(Tickets, ALineIsANameAndTenNumbers) {
  struct Case {
    const char* line;
    bool wellFormed;
  };
  // Quotes and blanks around fields are optional, but there must be exactly ten numbers. A
  // trailing comma opens an eleventh, empty number field, and an empty field in the middle does
  // not count as 0.
  const Case cases[] = {
      {"\"JOHN DOE\",3,14,15,22,35,41,1,2,4,49", true},
      {"JOHN DOE, 3, 14, 15, 22, 35, 41, 1, 2, 4, 49", true},
      {"\"DOE, JOHN\",1,2,3,4,5,6,7,8,9,10 ", true},
      {"\"JOHN DOE\",3,14,15,22,35,41,1,2,4", false},       // nine numbers
      {"\"JOHN DOE\",3,14,15,22,35,41,1,2,4,49,7", false},  // eleven
      {"\"JOHN DOE\",3,14,15,22,35,41,1,2,4,49,", false},
      {"\"JOHN DOE\",3,14,x5,22,35,41,1,2,4,49", false},
      {"\"JOHN DOE\",3,14,,22,35,41,1,2,4,49", false},
      {"\"JOHN DOE\"", false},
  };
  for (const auto& c : cases) {
    TicketRecord ticket;
    EXPECT_EQ(parseTicketLine(c.line, ticket), c.wellFormed) << c.line;
  }
  TicketRecord ticket;
  ASSERT_TRUE(parseTicketLine("\"DOE, JOHN\",1,2,3,4,5,6,7,8,9,10", ticket));
  EXPECT_EQ(ticket.playerName, "DOE, JOHN");
  EXPECT_EQ(ticket.numbers[9], 10.0f);
}

TEST(Tickets, ReadOneRecordPerLineWithLineNumbers) {
  TempDir dir;
  dir.write("TICKETS.DAT",
            "\"A\",1,2,3,4,5,6,7,8,9,10\r\n"
            "\r\n"
            "\"B\",1,2\r\n"
            "\"C\",10,9,8,7,6,5,4,3,2,1\n");
  std::vector<std::string> seen;
  readTickets([&](const TicketLine& read) {
    seen.push_back(std::to_string(read.lineNumber) + (read.wellFormed ? " ok " : " bad ") +
                   std::string(read.wellFormed ? read.ticket.playerName : read.line));
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"1 ok A", "3 bad \"B\",1,2", "4 ok C"}));
  oneStep([](Journal& j) { j.append(kBadTicketsName, "\"B\",1,2\r\n"); });
  EXPECT_EQ(dir.read("tickets.bad"), "\"B\",1,2\r\n");
}

TEST(GameStatsFile, ThreeLongIntegerLines) {
  TempDir dir;
  saveGameStats({12, 345, 6});
  EXPECT_EQ(dir.read("lstats.dat"), "12\r\n345\r\n6\r\n");
  // Adds one visit and three tickets: 12 becomes 13 and 345 becomes 348, while the third line
  // stays 6. The returned stats match what was saved.
  GameStats stats = addToGameStats(1, 3);
  EXPECT_EQ(dir.read("lstats.dat"), "13\r\n348\r\n6\r\n");
  EXPECT_EQ(stats.ticketsSold, 348);
  // A total that can grow no further stays at its largest.
  dir.write("lstats.dat", "2147483647\r\n0\r\n0\r\n");
  EXPECT_EQ(addToGameStats(1, 0).doorVisits, 2147483647);
  EXPECT_EQ(dir.read("lstats.dat"), "2147483647\r\n0\r\n0\r\n");
  dir.write("lstats.dat", "1\r\n2\r\n");
  EXPECT_THROW(loadGameStats(), RuntimeError);
}

TEST(GameStatsFile, TotalsAreHeldToTheirRangeInsteadOfWrapping) {
  struct Case {
    std::int32_t total, amount, sum;
  };
  constexpr std::int32_t kMost = 2147483647;
  // Written as a subtraction because 2147483648 does not fit a 32-bit int, so the minimum has no
  // direct literal.
  constexpr std::int32_t kLeast = -kMost - 1;
  // Sums are clamped at both ends: largest + 1 stays largest and smallest - 1 stays smallest,
  // while smallest + largest is an ordinary -1.
  const Case cases[] = {{41, 1, 42},           {kMost - 1, 1, kMost}, {kMost, 1, kMost},
                        {kMost, kMost, kMost}, {kLeast, -1, kLeast},  {kLeast, kMost, -1},
                        {kMost, -3, kMost - 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(addToTotal(c.total, c.amount), c.sum) << c.total << " + " << c.amount;
  }
}

TEST(DrawingFiles, WinningNumbersInDrawingOrderAndSevenCounts) {
  TempDir dir;
  oneStep([](Journal& j) { saveWinningNumbers({{40, 3, 17, 9, 49, 1}}, j); });
  EXPECT_EQ(dir.read("lnum.dat"), "40,3,17,9,49,1\r\n");
  EXPECT_EQ(loadWinningNumbers().numbers, (std::array<float, 6>{40, 3, 17, 9, 49, 1}));
  oneStep([](Journal& j) { saveMatchCounts({}, j); });
  EXPECT_EQ(dir.read("lnumw.dat"), "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
  // 1000000 is held as a float but still has to be written with all seven digits, not as an
  // exponent.
  oneStep([](Journal& j) { saveMatchCounts({{3, 1000000, 2, 0, 1, 0, 1}}, j); });
  EXPECT_EQ(dir.read("lnumw.dat"), "3\r\n1000000\r\n2\r\n0\r\n1\r\n0\r\n1\r\n");
  EXPECT_EQ(loadMatchCounts().counts[1], 1000000.0f);
}

TEST(EnteredToday, NamesComparedExactlyAndEntryLogged) {
  TempDir dir;
  oneStep([](Journal& j) { resetEnteredToday(kResetPlaceholder, j); });
  EXPECT_EQ(dir.read("lptoday.dat"), "JOE NOBODY\r\n");
  EXPECT_TRUE(enteredToday("JOE NOBODY"));
  EXPECT_FALSE(enteredToday("JOHN DOE"));
  // One call adds the name to today's list and the timestamped entry to lotto.log.
  markEnteredToday("JOHN DOE", kNight);
  markEnteredToday("DOE, JANE", kNight);
  EXPECT_EQ(dir.read("lptoday.dat"), "JOE NOBODY\r\nJOHN DOE\r\nDOE, JANE\r\n");
  EXPECT_EQ(dir.read("lotto.log"),
            "JOHN DOE entered door on 12-21-2026 at 02:30:05\r\n"
            "DOE, JANE entered door on 12-21-2026 at 02:30:05\r\n");
  EXPECT_TRUE(enteredToday("JOHN DOE"));
  EXPECT_FALSE(enteredToday("john doe"));
  // Whole lines: a comma is part of the name.
  EXPECT_TRUE(enteredToday("DOE, JANE"));
  EXPECT_FALSE(enteredToday("DOE"));
  EXPECT_FALSE(enteredToday("JANE"));
  EXPECT_FALSE(enteredToday(""));
  // Outer blanks are trimmed on reading, but quotes are kept as part of the name, and the blank
  // line does not match an empty name.
  dir.write("lptoday.dat", "JOHN NOBODY\n  SMITH, JO  \r\n\r\n\"Q, R\"\r\n");
  EXPECT_TRUE(enteredToday("SMITH, JO"));
  EXPECT_TRUE(enteredToday("\"Q, R\""));
  EXPECT_FALSE(enteredToday("Q, R"));
  EXPECT_FALSE(enteredToday(""));
}

TEST(Logs, MaintenanceLineAndSysopBlocks) {
  TempDir dir;
  dir.write("lotto.log", "x\r\n");
  oneStep([](Journal& j) { appendMaintenanceLog(kNight, j); });
  EXPECT_EQ(dir.read("lotto.log"), "x\r\nMaintenance run on 12-21-2026 at 02:30:05\r\n");
  const std::string rule(56, '=');
  oneStep([](Journal& j) { appendResetNote(kNight, j); });
  oneStep([](Journal& j) {
    // The appender writes through the journal, so the heading and the winner's line reach the log
    // in the same step.
    platform::FileOut& log = sysopLogAppender(j);
    log.write(bigWinnersHeading(kNight));
    log.write("ANN" + std::string(bigWinnerText(5)) + "\r\n");
  });
  EXPECT_EQ(dir.read("sysop.log"), rule + "\r\nLOTTO reset on 12-21-2026\r\n" + rule +
                                       "\r\nBIG WINNERS as of 12-21-2026\r\n"
                                       "ANN had 5 numbers guessed correctly!\r\n");
  // Counts outside the big-winner range give an empty text; here 3 is too few and 7 is more than a
  // ticket can match.
  EXPECT_EQ(bigWinnerText(3), "");
  EXPECT_EQ(bigWinnerText(7), "");
}

TEST(ResultsList, HeadingTextsAndResetForm) {
  TempDir dir;
  // Each number has a blank for its sign and one behind it, which together with " - " gives the
  // double blanks.
  EXPECT_EQ(resultsHeading(kNight, {{3, 14, 15, 22, 35, 41}}),
            "Results of lotto drawing for 12-21-2026\r\n"
            "Maintenance was run at 02:30:05\r\n"
            "\r\n"
            "Winning numbers were:  3  -  14  -  15  -  22  -  35  -  41 \r\n"
            "\r\n");
  const char* texts[] = {"",
                         " had 1 number guessed correctly!",
                         " had 2 numbers guessed correctly!",
                         " had 3 numbers guessed correctly!",
                         " had 4 number guessed correctly!",
                         " had 5 number guessed correctly!",
                         " had 6 number guessed correctly!",
                         ""};
  // Both ends are empty: 0 matches is nothing to report and 7 is out of range for six drawn
  // numbers.
  for (int k = 0; k <= 7; ++k) EXPECT_EQ(matchResultText(k), texts[k]) << k;
  EXPECT_EQ(completedLine(kNight), "Maintenance completed at 02:30:05\r\n");
  EXPECT_EQ(noTicketsResults(), "\r\nNo tickets purchased yesterday!\r\n");
  oneStep([](Journal& j) { saveResetResults(kNight, j); });
  EXPECT_EQ(dir.read("lnumw.txt"),
            "Results of lotto drawing for 12-21-2026\r\nMaintenance was run at 02:30:05\r\n\r\n"
            "LOTTO was reset!\r\n\r\n");
}

TEST(DayFiles, ShiftMovesEachDayOnAndDropsTheOldest) {
  TempDir dir;
  for (int day = 1; day <= 7; ++day) dir.write(dayFileName(day), "day " + std::to_string(day));
  // Each file must get what its neighbour held before the shift. Copying 1 to 2 and then 2 to 3
  // would spread "day 1" through the week; 1day.dat itself keeps its old text.
  EXPECT_TRUE(problemsOf([](Journal& j) { return shiftDayFiles(j); }).empty());
  EXPECT_EQ(dir.read("1day.dat"), "day 1");
  for (int day = 2; day <= 7; ++day) {
    EXPECT_EQ(dir.read(dayFileName(day)), "day " + std::to_string(day - 1));
  }
  EXPECT_EQ(prizeWinnersHeading(kNight), "--=== PRIZE WINNERS for 12-21-2026 ===--\r\n");
}

TEST(DayFiles, MissingSeventhDayStopsBeforeAnyChange) {
  TempDir dir;
  for (int day = 1; day <= 6; ++day) dir.write(dayFileName(day), "day " + std::to_string(day));
  try {
    // A missing oldest day throws instead of being noted; the exception skips the commit, so days
    // 1 to 6 must be untouched.
    problemsOf([](Journal& j) { return shiftDayFiles(j); });
    FAIL() << "shifted";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.describe(), "File not found: 7day.dat");
  }
  for (int day = 1; day <= 6; ++day) {
    EXPECT_EQ(dir.read(dayFileName(day)), "day " + std::to_string(day));
  }
}

TEST(DayFiles, AMissingDayIsReportedAndTheShiftGoesOn) {
  TempDir dir;
  for (int day : {1, 2, 4, 5, 6, 7}) dir.write(dayFileName(day), "day " + std::to_string(day));
  // Day 3 cannot move to 4, but day 2 still fills 3 and day 6 still moves to 7. The gap costs one
  // note and stops nothing else.
  EXPECT_EQ(problemsOf([](Journal& j) { return shiftDayFiles(j); }),
            Problems{"File not found: 3day.dat"});
  EXPECT_EQ(dir.read("3day.dat"), "day 2");
  EXPECT_EQ(dir.read("4day.dat"), "day 4");  // left as it was: its source was missing
  EXPECT_EQ(dir.read("7day.dat"), "day 6");
}

TEST(DayFiles, ResetAndSevenDayList) {
  TempDir dir;
  // The directory starts empty and both calls share one uncommitted journal, so the join has to
  // see the day files that the reset has only queued.
  EXPECT_TRUE(problemsOf([](Journal& j) {
                resetDayFiles(j);
                return joinSevenDayList(j);
              }).empty());
  std::string seven;
  for (int i = 0; i < 7; ++i) seven += "--=== Not Used Yet ===--\r\n";
  EXPECT_EQ(dir.read("lotto7.dat"), seven);
}

TEST(FileCommands, JoinStopsEachSourceAtCtrlZ) {
  TempDir dir;
  dir.write("head.ans",
            "\x1b[1;33mHEAD\r\n\x1a"
            "SAUCE00 art record");
  dir.write("body.txt", "body\r\n");
  auto join = [](const std::vector<std::string>& from, const std::string& to) {
    return problemsOf([&](Journal& j) { return joinCommand(from, to, j); });
  };
  EXPECT_TRUE(join({"HEAD.ANS", "body.txt"}, "out.bul").empty());
  EXPECT_EQ(dir.read("out.bul"), "\x1b[1;33mHEAD\r\nbody\r\n");
  // A missing source is noted and the remaining ones are still joined. With no source at all, as
  // in the next join, the existing destination is left alone.
  EXPECT_EQ(join({"none.ans", "body.txt"}, "out2.bul"), Problems{"File not found: none.ans"});
  EXPECT_EQ(dir.read("out2.bul"), "body\r\n");
  EXPECT_EQ(join({"none.ans"}, "out.bul"), Problems{"File not found: none.ans"});
  EXPECT_EQ(dir.read("out.bul"), "\x1b[1;33mHEAD\r\nbody\r\n");
  // A destination that cannot be written is no longer a note: it stops the run's one step.
  try {
    join({"body.txt"}, "no/such/dir/x.bul");
    FAIL() << "joined";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.describe(), "File not found: no/such/dir/x.bul");
  }
}

TEST(FileCommands, CopyIsExactDeleteAndTypeReportMissingFiles) {
  TempDir dir;
  // The byte behind the Ctrl-Z tells the two apart: the copy carries all five bytes, while
  // typeCommand stops in front of the Ctrl-Z.
  dir.write("a.dat", std::string("x\r\n\x1ay", 5));
  EXPECT_TRUE(problemsOf([](Journal& j) { return copyCommand("a.dat", "b.dat", j); }).empty());
  EXPECT_EQ(dir.read("b.dat"), std::string("x\r\n\x1ay", 5));
  EXPECT_EQ(typeCommand("A.DAT").text, "x\r\n");
  EXPECT_EQ(typeCommand("none.dat").problems, Problems{"File not found: none.dat"});
  EXPECT_TRUE(problemsOf([](Journal& j) { return deleteCommand("B.DAT", j); }).empty());
  EXPECT_FALSE(dir.exists("b.dat"));
  EXPECT_EQ(problemsOf([](Journal& j) { return deleteCommand("b.dat", j); }),
            Problems{"File not found: b.dat"});
}

TEST(Bulletins, HeaderThenBodyAtEachPathBlankPathSkipped) {
  TempDir dir;
  dir.write("lottoc.dat", "COLOUR\r\n\x1a");
  dir.write("lottom.dat", "MONO\r\n");
  // Writes the winners' text that rebuildBulletins then puts behind each header, so it has to be
  // called before the rebuild.
  oneStep([](Journal& j) { saveBulletinText(true, j); });
  const std::string winners =
      "\r\n\r\nThere were some PRIZE WINNERS last night! Check the LOTTO\r\n"
      "door and see if you were one of them!\r\n";
  EXPECT_EQ(dir.read("lbull.txt"), winners);
  SysopConfig config;
  // The path is trimmed before use, and one of blanks alone counts as not set, which gives a note
  // instead of a file.
  config.colorBulletinPath = "  c.bul ";
  config.monoBulletinPath = "   ";
  EXPECT_EQ(problemsOf([&](Journal& j) { return rebuildBulletins(config, j); }),
            Problems{"No mono bulletin path in sysop.cfg: bulletin skipped"});
  EXPECT_EQ(dir.read("c.bul"), "COLOUR\r\n" + winners);
  oneStep([](Journal& j) { saveBulletinText(false, j); });
  config.colorBulletinPath = "";
  config.monoBulletinPath = "m.bul";
  EXPECT_EQ(problemsOf([&](Journal& j) { return rebuildBulletins(config, j); }),
            Problems{"No colour bulletin path in sysop.cfg: bulletin skipped"});
  EXPECT_EQ(dir.read("m.bul"),
            "MONO\r\n\r\n\r\nThere were no PRIZE WINNINGS tickets drawn last night. Pick\r\n"
            "your ticket numbers again today and maybe you'll be a winner\r\n"
            "in tonight's drawing!\r\n");
}

}  // namespace
}  // namespace qz::gamedata
