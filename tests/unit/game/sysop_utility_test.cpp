/*
 * Plays a sysop's typed answers into the two set-up forms, writeDoorConfig and writeSysopConfig,
 * and checks both the exact screen output and the file that results. A TempDir is made before the
 * form runs, because the forms take no directory and their fixed file names are then read back
 * through it. Refused answers are part of the script: the form asks again and takes the next line
 * typed, so there can be more answers than saved lines. Input that runs out is reported by
 * UtilityInputEnded, and no file may be left behind.
 */
#include "game/sysop_utility.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console_output.h"
#include "screen/ansi_color.h"
#include "storage/files.h"
#include "support/temp_dir.h"

namespace qz::game {
namespace {

// What a form wrote to a terminal that does not echo, with `typed` as the sysop's answers.
std::string onTerminal(const std::string& typed, const std::function<void(PlainConsole&)>& form) {
  // With echo off the console ends the line itself after each answer, which is why each prompt in
  // the expected texts is followed by a line end.
  return test::consoleOutput(true, false, typed, form);
}

// The expected escape comes from ansiColorParts, so the form tests pin which colour is used where
// and not the escape's bytes.
std::string inColor(int fg) {
  return ansiColorParts(fg, 0).joined();
}

const std::string kClear = "\x1b[2J\x1b[1;1f";
const std::string kReset = "\x1b[0m";

TEST(UtilityForms, DoorConfigOnATerminalHeadingByHeading) {
  qz::test::TempDir dir;
  // The unquoted comma in "Ann, Lee" makes the third answer invalid, so the prompt is repeated and
  // "Ann" is taken: five answers, four saved lines.
  const std::string out =
      onTerminal("C:\\BBS\\DOOR.SYS\nQ&Z\nAnn, Lee\nAnn\nLee\n", writeDoorConfig);
  EXPECT_EQ(out, kClear + "\n\n" + inColor(1) + "Now setting up your configuration file!\n\n\n" +
                     inColor(15) +
                     "Enter the complete PATH to your caller information file:\n"
                     "(DOOR.SYS, CALLINFO.BBS, etc....)\n" +
                     inColor(7) + "PATH ---> \n\n" + inColor(15) + "Enter your BBS Name:\n" +
                     inColor(7) + "BBS ---> \n\n" + inColor(15) +
                     "Enter the SysOp's first name:\n" + inColor(7) +
                     "BBS ---> \nRedo from start\nBBS ---> \n\n" + inColor(15) +
                     "Enter the SysOp's last name:\n" + inColor(7) + "BBS ---> \n\n" + kReset);
  EXPECT_EQ(dir.read("qzlotto.cfg"), "C:\\BBS\\DOOR.SYS\r\nQ&Z\r\nAnn\r\nLee\r\n");
}

TEST(UtilityForms, SysopConfigOnATerminalHeadingByHeading) {
  qz::test::TempDir dir;
  // 9 is below the least high number and -2 is a negative ticket count; both are asked again, so
  // twelve answers give ten saved lines.
  const std::string out =
      onTerminal("4a\n4b\n5a\n5b\n6a\n6b\ncolor.ans\nmono.asc\n9\n49\n-2\n3\n", writeSysopConfig);
  std::string prizes;
  for (const char* matches : {"4", "5", "6"}) {
    prizes += inColor(15) + "Enter your prize for hitting " + matches +
              " numbers in the daily drawing! You have\n"
              "TWO lines for the information -- it will be automatically centered in\n"
              "the door.\n\n" +
              inColor(7) + "LINE 1: \nLINE 2: \n\n\n";
  }
  EXPECT_EQ(out,
            kClear + "\n\n" + inColor(9) + "Now setting up your SYSOP configuration file!\n\n" +
                prizes + inColor(15) + "Enter the complete PATH to your color bulletin:\n" +
                inColor(7) + "PATH ---> \n\n" + inColor(15) +
                "Enter the complete PATH to your mono bulletin:\n" + inColor(7) + "PATH ---> \n\n" +
                inColor(9) +
                "Now you must decide what the HIGH NUMBER will be. Please consult\n"
                "the documentation for setting this!\n\n" +
                inColor(7) +
                "HIGH NUMBER --->\n"
                "The HIGH NUMBER must be a whole number of at least 10.\n"
                "HIGH NUMBER --->\n\n\n" +
                inColor(15) + "How many tickets per day may a player purchase?\n" + inColor(7) +
                "Tickets --->\n"
                "Tickets per day must be a whole number of 0 or more.\n"
                "Tickets --->\n\n\n" +
                inColor(13) + "That's it!\n" + inColor(12) + "Saving your SYSOP.CFG file.....\n" +
                kReset);
  EXPECT_EQ(dir.read("sysop.cfg"),
            "4a\r\n4b\r\n5a\r\n5b\r\n6a\r\n6b\r\ncolor.ans\r\nmono.asc\r\n49\r\n3\r\n");
}

// The high number is asked again until a ticket can be made with it and shown in the ticket's
// slots; each refusal says which bound the answer missed.
TEST(UtilityForms, HighNumberFromTenToNinetyNine) {
  const std::string below = "The HIGH NUMBER must be a whole number of at least 10.";
  const std::string above =
      "The HIGH NUMBER can be at most 99: a ticket's numbers are shown "
      "with two digits.";
  struct Case {
    const char* answers;
    std::vector<std::string> refusals;
    const char* saved;
  };
  // 99.5 gets the whole-number refusal although it is also above 99, so that check comes before
  // the upper bound.
  const Case cases[] = {
      {"10\n", {}, "10"},
      {"49\n", {}, "49"},
      {"99\n", {}, "99"},
      {"100\n150\n99\n", {above, above}, "99"},
      {"9\n1000\n99.5\n12\n", {below, above, below}, "12"},
  };
  for (const auto& c : cases) {
    qz::test::TempDir dir;
    const std::string out =
        onTerminal(std::string("4a\n4b\n5a\n5b\n6a\n6b\ncolor.ans\nmono.asc\n") + c.answers + "3\n",
                   writeSysopConfig);
    std::vector<std::string> refusals;
    // Capital "The" occurs only in the refusals; the heading has "the HIGH NUMBER" and the prompt
    // has no article, so neither is collected.
    for (std::size_t at = out.find("The HIGH NUMBER"); at != std::string::npos;
         at = out.find("The HIGH NUMBER", at + 1)) {
      refusals.push_back(out.substr(at, out.find('\n', at) - at));
    }
    EXPECT_EQ(refusals, c.refusals) << c.answers;
    // Index 8 is the ninth line, the high number, behind six prize lines and two bulletin paths.
    EXPECT_EQ(platform::splitTextLines(dir.read("sysop.cfg")).at(8), c.saved) << c.answers;
  }
}

// The input ending before the last answer leaves the form unwritten.
TEST(UtilityForms, InputEndingInsideAFormWritesNothing) {
  qz::test::TempDir dir;
  EXPECT_THROW(onTerminal("C:\\BBS\\DOOR.SYS\nQ&Z\nAnn\n", writeDoorConfig), UtilityInputEnded);
  EXPECT_THROW(onTerminal("4a\n4b\n5a\n5b\n6a\n6b\ncolor.ans\nmono.asc\n49\n", writeSysopConfig),
               UtilityInputEnded);
  EXPECT_FALSE(dir.exists("qzlotto.cfg"));
  EXPECT_FALSE(dir.exists("sysop.cfg"));
}

}  // namespace
}  // namespace qz::game
