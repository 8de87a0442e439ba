// The utility as a process driven through standard input, its files compared byte for byte.
#include <gtest/gtest.h>

#include "nightly_process.h"

namespace qz::test {
namespace {

// Ends in a slash, so callers append a bare relative name such as "menu.txt" or "fresh/before".
const std::string kFixtures = std::string(QZ_FIXTURES) + "/utility/";

// The menu text includes its own prompt line, which is why a test can follow it directly with the
// output of the next answer.
std::string menu() {
  return readBytes(kFixtures + "menu.txt");
}

std::string times(const std::string& text, int n) {
  std::string all;
  for (int i = 0; i < n; ++i) all += text;
  return all;
}

// The script gets four menus: one at the start and one after each of 7, 2.5 and the empty line.
// The letter x brings back only the prompt, below "Redo from start", and 4 then quits.
TEST(UtilityMenu, OtherNumbersShowTheMenuAgainALetterIsRedone) {
  TempDir dir;
  ProcessResult run = runQzlotto("UTILITY", "7\n2.5\n\nx\n4\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, times(menu(), 4) + "Redo from start\nSelection ---> \n");
  EXPECT_TRUE(gameFiles(dir.path()).empty());
}

// The end of the input at the menu, or after a reset, ends the utility cleanly; in the middle of
// a form it writes nothing, says so and ends with status 1.
TEST(UtilityMenu, EndOfInputAtAnyPromptEndsCleanlyOrSaysTheFormIsUnwritten) {
  struct Case {
    const char* script;
    int status;
    const char* err;
  };
  // The scripts for 2 and 3 stop after the first answer of their form. An answer already taken
  // must not reach the disk, so every row expects no qzlotto.cfg and an unchanged sysop.cfg.
  const Case cases[] = {
      {"", 0, ""},
      {"9\n", 0, ""},
      {"2\nC:\\DOOR.SYS\n", 1,
       "qzlotto: the input ended before the answers for qzlotto.cfg: nothing written\n"},
      {"3\nprize line\n", 1,
       "qzlotto: the input ended before the answers for sysop.cfg: nothing written\n"},
      {"1\n", 0, ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    copyFiles(kFixtures + "fresh/before", dir.path());
    // Read before the run, since afterwards the earlier contents could no longer be told from a
    // rewritten file.
    const auto sysopCfg = dir.read("sysop.cfg");
    // Lower case here and upper case in the other tests: the command word is accepted either way.
    ProcessResult run = runQzlotto("utility", c.script);
    EXPECT_EQ(run.status, c.status) << c.script;
    EXPECT_EQ(run.err, c.err) << c.script;
    EXPECT_FALSE(dir.exists("qzlotto.cfg"));
    EXPECT_EQ(dir.read("sysop.cfg"), sysopCfg) << c.script;
  }
}

TEST(UtilityReset, RightAfterInstallation) {
  TempDir dir;
  copyFiles(kFixtures + "fresh/before", dir.path());
  ProcessResult run = runQzlotto("UTILITY", "1\n\n4\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, readBytes(kFixtures + "fresh/stdout.txt"));
  // Both sides map file names to contents, so the whole folder is compared and not just the files
  // a reset is known to write.
  expectSameFiles(gameFiles(kFixtures + "fresh/expected"), gameFiles(dir.path()));
}

TEST(UtilityReset, DeletesTheDaysFilesAndKeepsTheLastDrawing) {
  TempDir dir;
  copyFiles(kFixtures + "fresh/before", dir.path());
  // These files stand for a day of play and are written over the fresh folder, so the reset has
  // something to delete, keep and append to.
  dir.write("tickets.dat", "\"A\",1,2,3,4,5,6,7,8,9,10\r\n");
  dir.write("LOTTO.LOG", "A entered door on 12-20-2026 at 10:00:00\r\n");
  dir.write("lnum.dat", "40,3,17,9,49,1\r\n");
  dir.write("sysop.log", "older\r\n");
  ProcessResult run = runQzlotto("UTILITY", "1\n\n4\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("File not found"), std::string::npos);
  EXPECT_FALSE(dir.exists("tickets.dat"));
  EXPECT_FALSE(dir.exists("LOTTO.LOG"));
  EXPECT_EQ(dir.read("lnum.dat"), "40,3,17,9,49,1\r\n");
  // The log is appended to: the older line stays first, followed by exactly what a reset writes
  // when there is no log yet.
  EXPECT_EQ(dir.read("sysop.log"), "older\r\n" + readBytes(kFixtures + "fresh/expected/sysop.log"));
}

TEST(UtilityReset, WithoutSysopCfgNothingChanges) {
  TempDir dir;
  dir.write("lstats.dat", "1\r\n2\r\n3\r\n");
  ProcessResult run = runQzlotto("UTILITY", "1\n\n4\n");
  // The status is 1 even though the script goes on to 4, which after a successful reset ends with
  // 0.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "qzlotto: File not found: sysop.cfg (this folder is not a game directory)\n");
  EXPECT_EQ(gameFiles(dir.path()),
            (std::map<std::string, std::string>{{"lstats.dat", "1\r\n2\r\n3\r\n"}}));
  EXPECT_FALSE(dir.exists("qzlotto.lck"));  // nothing made in a folder that holds no game
}

TEST(UtilityReset, BlankBulletinPathIsSkippedWithAMessage) {
  TempDir dir;
  copyFiles(kFixtures + "fresh/before", dir.path());
  // Ten lines in the order the form asks for them: two prize lines each for 4, 5 and 6 numbers,
  // the colour and mono bulletin paths, the high number and the tickets per day. The seventh is
  // two blanks, which must count as no path rather than as a file name.
  dir.write("sysop.cfg", "4a\r\n4b\r\n5a\r\n5b\r\n6a\r\n6b\r\n  \r\nmono.bul\r\n49\r\n3\r\n");
  ProcessResult run = runQzlotto("UTILITY", "1\n\n4\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Writing new bulletins....\n"
                         "No colour bulletin path in sysop.cfg: bulletin skipped\n"),
            std::string::npos);
  EXPECT_EQ(dir.read("mono.bul"), readBytes(kFixtures + "fresh/expected/mono.bul"));
}

// Quotes let the BBS name keep its comma and are not stored. The unquoted "Ann, Lee" is refused
// and only that prompt is repeated. The empty last name is accepted and still takes its line, so
// the file has four. No game files are needed in the folder.
TEST(UtilityWriters, DoorConfigFromFourAnswers) {
  TempDir dir;
  ProcessResult run = runQzlotto(
      "UTILITY", "2\n/bbs/node1/DOOR.SYS\n\"The Q&Z BBS, Node 1\"\nAnn, Lee\nAnn\n\n4\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("qzlotto.cfg"), "/bbs/node1/DOOR.SYS\r\nThe Q&Z BBS, Node 1\r\nAnn\r\n\r\n");
  EXPECT_EQ(run.out, menu() +
                         "\n\nNow setting up your configuration file!\n\n\n"
                         "Enter the complete PATH to your caller information file:\n"
                         "(DOOR.SYS, CALLINFO.BBS, etc....)\nPATH ---> \n\n"
                         "Enter your BBS Name:\nBBS ---> \n\n"
                         "Enter the SysOp's first name:\nBBS ---> \nRedo from start\nBBS ---> \n\n"
                         "Enter the SysOp's last name:\nBBS ---> \n\n" +
                         menu());
}

TEST(UtilityWriters, SysopConfigFromTenAnswersRefusingWhatCannotBePlayed) {
  TempDir dir;
  // Blanks outside the quotes are dropped and those inside kept, so the third prize begins with
  // two spaces in the file. For the high number, x is not a number, 5 is below 10 and 10.5 is not
  // whole, leaving 49; for the tickets, -1 and 2.5 are refused before 3.
  const std::string answers =
      "3\n"
      "\"$100, and a T-shirt\"\n\n"
      "A month, free\nA month of free time\nfame\n \"  and fortune\" \n\n"
      "/bbs/gen/lotto.ans\n/bbs/gen/lotto.asc\n"
      "x\n5\n10.5\n49\n"
      "-1\n2.5\n3\n"
      "4\n";
  ProcessResult run = runQzlotto("UTILITY", answers);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("sysop.cfg"),
            "$100, and a T-shirt\r\n\r\nA month of free time\r\nfame\r\n  and fortune\r\n\r\n"
            "/bbs/gen/lotto.ans\r\n/bbs/gen/lotto.asc\r\n49\r\n3\r\n");
  // Starts right after the digit, so the same text serves the questions for 4, 5 and 6.
  const std::string prize =
      " numbers in the daily drawing! You have\n"
      "TWO lines for the information -- it will be automatically centered in\nthe door.\n\n";
  // Two kinds of refusal are told apart: input that cannot be read as the answer gets "Redo from
  // start", while a readable number out of range gets a sentence naming the rule. Either way only
  // the current prompt returns, and earlier answers stand.
  const std::string expected =
      menu() + "\n\nNow setting up your SYSOP configuration file!\n\n" +
      "Enter your prize for hitting 4" + prize + "LINE 1: \nLINE 2: \n\n\n" +
      "Enter your prize for hitting 5" + prize +
      "LINE 1: \nRedo from start\nLINE 1: \nLINE 2: \n\n\n" + "Enter your prize for hitting 6" +
      prize + "LINE 1: \nLINE 2: \n\n\n" +
      "Enter the complete PATH to your color bulletin:\nPATH ---> \n\n"
      "Enter the complete PATH to your mono bulletin:\nPATH ---> \n\n"
      "Now you must decide what the HIGH NUMBER will be. Please consult\n"
      "the documentation for setting this!\n\n"
      "HIGH NUMBER --->\nRedo from start\n"
      "HIGH NUMBER --->\nThe HIGH NUMBER must be a whole number of at least 10.\n"
      "HIGH NUMBER --->\nThe HIGH NUMBER must be a whole number of at least 10.\n"
      "HIGH NUMBER --->\n\n\n"
      "How many tickets per day may a player purchase?\n"
      "Tickets --->\nTickets per day must be a whole number of 0 or more.\n"
      "Tickets --->\nTickets per day must be a whole number of 0 or more.\n"
      "Tickets --->\n\n\n"
      "That's it!\nSaving your SYSOP.CFG file.....\n" +
      menu();
  EXPECT_EQ(run.out, expected);
}

}  // namespace
}  // namespace qz::test
