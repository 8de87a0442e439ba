/*
 * Runs doorExit under a DoorHarness and checks what it leaves behind: the goodbye lines, the drop
 * file, the PORTCO.ERR log and the released line. Some visits go through doorStartUp first, which
 * fills the caller record that doorExit then works from; the others set the record's fields by
 * hand. The result of run is the exit code, 0 for an ordinary end and 1 where the drop file cannot
 * be written. Bytes sent to the caller are judged as a terminal would show them, by feeding them
 * to a VtermScreen.
 */
#include "door/door_exit.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "door/door_start_up.h"
#include "storage/files.h"
#include "support/door_harness.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"

namespace qz {
namespace {

using test::doorFixture;
using test::DoorHarness;
using test::TempDir;

// What a terminal shows of `bytes`, row by row, trailing blanks dropped.
std::vector<std::string> shownRows(
    const std::string& bytes,
    test::VtermScreen::Charset charset = test::VtermScreen::Charset::Cp437) {
  test::VtermScreen screen(charset);
  screen.feed(bytes);
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) {
    std::string text = screen.text(row);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so erase empties the
    // whole text.
    text.erase(text.find_last_not_of(' ') + 1);
    // Blank rows are left out, so the result tells the order of the rows but not where they stood;
    // GoodbyeColours checks positions.
    if (!text.empty()) rows.push_back(text);
  }
  return rows;
}

TEST(PortcoErrorLine, NumbersWithABlankOrSignBeforeAndABlankAfter) {
  // A number brings its own sign place and one blank after it: 53 becomes " 53 " and -5 becomes
  // "-5 ". The fixed text adds its own blanks around that, hence the two blanks after both.
  EXPECT_EQ(portcoErrorLine(53, 30, "01-15-1995", "18:05:09"),
            "Portico: ERROR #  53  AT LINE  30  ON 01-15-1995 AT 18:05:09");
  EXPECT_EQ(portcoErrorLine(-5, 0, "12-20-2026", "00:00:01"),
            "Portico: ERROR # -5  AT LINE  0  ON 12-20-2026 AT 00:00:01");
}

// A DOOR.SYS visit started from qzlotto.cfg, ready to exit.
struct DoorSysVisit {
  DoorSysVisit() {
    dir.write("qzlotto.cfg", "door.sys\r\nTest BBS\r\nSam\r\nSysop\r\n");
    dir.write("door.sys", doorFixture("door.sys"));
    v.caller.doorTitle = "Q&Z Lotto!";
    v.caller.doorVersion = " v1.50";
  }
  // The order of these members matters: v refers into door, so door must come first, and dir,
  // declared before both, is destroyed last.
  TempDir dir;
  DoorHarness door;
  Visit& v = door.v;
};

TEST(DoorExit, GoodbyeLinesOnlyForTheGoodbyeMode) {
  for (const ExitMode mode : {ExitMode::Goodbye, ExitMode::NoGoodbye}) {
    DoorSysVisit visit;
    DoorHarness& door = visit.door;
    Visit& v = visit.door.v;
    door.run([&] { doorStartUp(v, "qzlotto.cfg"); });
    v.caller.ansiTerminal = true;  // as the game sets it
    door.line.takeSent();
    EXPECT_EQ(door.run([&] { doorExit(v, mode); }), 0);
    const bool goodbye = mode == ExitMode::Goodbye;
    // Each line starts at column (80 - length) / 2: 30 characters start at column 25, after 24
    // blanks, and 35 characters at column 22, after 21.
    const std::vector<std::string> expected =
        goodbye
            ? std::vector<std::string>{std::string(24, ' ') + "Thank you for using Q&Z Lotto!",
                                       std::string(21, ' ') + "Please wait while Test BBS reloads."}
            : std::vector<std::string>{};
    EXPECT_EQ(shownRows(door.line.sent()), expected) << goodbye;
    // The drop file is written back (line 19: the minutes left now) and the line given back.
    EXPECT_NE(visit.dir.read("door.sys"), doorFixture("door.sys")) << goodbye;
    EXPECT_FALSE(door.line.isOpen());
    EXPECT_EQ(door.line.closes(), 1);
  }
}

TEST(DoorExit, GoodbyeColours) {
  DoorSysVisit visit;
  Visit& v = visit.v;
  visit.door.run([&] { doorStartUp(v, "qzlotto.cfg"); });
  v.caller.ansiTerminal = true;
  visit.door.line.takeSent();
  visit.door.run([&] { doorExit(v, ExitMode::Goodbye); });
  test::VtermScreen screen;
  screen.feed(visit.door.line.sent());
  // "Thank you for using " fills columns 25 to 44, so the title starts at 45; "Please wait while "
  // fills 22 to 39, so the BBS name starts at 40.
  EXPECT_EQ(screen.attr(2, 25), 0x0E);  // "Thank you for using " in yellow
  EXPECT_EQ(screen.attr(2, 45), 0x0C);  // the title in light red
  EXPECT_EQ(screen.attr(4, 22), 0x0B);  // "Please wait while " in light cyan
  EXPECT_EQ(screen.attr(4, 40), 0x0D);  // the BBS name in light magenta
}

TEST(DoorExit, LocalOnTheCommandLineWritesNothingBack) {
  for (const ExitMode mode : {ExitMode::Goodbye, ExitMode::NoGoodbye}) {
    DoorSysVisit visit;
    DoorHarness& door = visit.door;
    Visit& v = visit.door.v;
    door.run([&] { doorStartUp(v, "qzlotto.cfg LOCAL"); });
    // A LOCAL start leaves the kind at kDropNone, so a drop file is named by hand here: it must
    // stay untouched because the visit is local, not because no file is known.
    v.caller.dropFileKind = kDropDoorSys;
    v.caller.dropFilePath = "door.sys";
    door.console.takeOutput();
    EXPECT_EQ(door.run([&] { doorExit(v, mode); }), 0);
    EXPECT_EQ(door.console.output(), "\r\nReturning you to DOS\r\n");
    EXPECT_EQ(visit.dir.read("door.sys"), doorFixture("door.sys"));
    EXPECT_EQ(door.line.sent(), "");
  }
}

TEST(DoorExit, LocalDropFileSaysGoodbyeOnlyLocallyAndKeepsNoPort) {
  std::vector<std::string> lines = platform::splitTextLines(doorFixture("door.sys"));
  lines[1] = "LOCAL";
  DoorSysVisit visit;
  // Replaces the file the visit's constructor wrote, so it must come before doorStartUp reads it.
  visit.dir.write("door.sys", platform::crlfLines(lines));
  DoorHarness& door = visit.door;
  Visit& v = visit.door.v;
  door.run([&] { doorStartUp(v, "qzlotto.cfg"); });
  EXPECT_TRUE(v.caller.localMode);
  EXPECT_EQ(door.run([&] { doorExit(v, ExitMode::Goodbye); }), 0);
  EXPECT_EQ(door.line.sent(), "");
  EXPECT_EQ(door.console.text(2, 25, 30), "Thank you for using Q&Z Lotto!");
  // Compared with the changed lines, since the file already differed from the fixture before the
  // exit ran.
  EXPECT_NE(visit.dir.read("door.sys"), platform::crlfLines(lines));
  EXPECT_EQ(door.line.opens(), 0);
}

TEST(DoorExit, ChainTxtAndGtuserBbsAreLeftAlone) {
  for (DropFileKind kind : {kDropChainTxt, kDropGtuserBbs}) {
    TempDir dir;
    dir.write("drop.file", "as the host wrote it\r\n");
    DoorHarness door;
    auto& v = door.v;
    door.remoteCaller();
    v.caller.dropFileKind = kind;
    v.caller.dropFilePath = "drop.file";
    EXPECT_EQ(door.run([&] { doorExit(v, ExitMode::Goodbye); }), 0);
    EXPECT_EQ(dir.read("drop.file"), "as the host wrote it\r\n");
    // This is the place where NoDropFileKindShowsTheWriteError finds its 27-character message.
    EXPECT_EQ(door.console.text(20, 20, 27), std::string(27, ' '));
  }
}

TEST(DoorExit, NoDropFileKindShowsTheWriteError) {
  TempDir dir;
  DoorHarness door;
  auto& v = door.v;
  door.remoteCaller();
  v.caller.dropFileKind = kDropNone;
  EXPECT_EQ(door.run([&] { doorExit(v, ExitMode::NoGoodbye); }), 0);
  EXPECT_EQ(door.console.text(20, 20, 27), "Error writing System File!!");
  EXPECT_EQ(door.console.text(8, 20, 7), "#######");
  EXPECT_EQ(door.console.attr(8, 20), 207);
  // At 18 ticks a unit, Delay 4 is 72 ticks; at 18.2 ticks a second that is 3956.04 ms, rounded up
  // to 3957.
  EXPECT_EQ(door.clock.monotonicMillis(), 3957);  // Delay 4
}

TEST(DoorExit, RecordedRunTimeErrorIsLogged) {
  TempDir dir;
  dir.write("PORTCO.ERR", "an older line\r\n");
  DoorHarness door;
  auto& v = door.v;
  door.remoteCaller();
  // The error number comes first, then the line, as the logged text below shows. The exit code
  // stays 0.
  v.door.LastRuntimeError = {53, 30};
  EXPECT_EQ(door.run([&] { doorExit(v, ExitMode::NoGoodbye); }), 0);
  EXPECT_EQ(dir.read("PORTCO.ERR"),
            "an older line\r\nPortico: ERROR #  53  AT LINE  30  ON 12-20-2026 AT 12:00:00\r\n");
}

TEST(DoorExit, NothingLoggedWithoutARecordedError) {
  TempDir dir;
  DoorHarness door;
  auto& v = door.v;
  door.remoteCaller();
  door.run([&] { doorExit(v, ExitMode::NoGoodbye); });
  EXPECT_FALSE(dir.exists("PORTCO.ERR"));
}

TEST(DoorExit, DropFileThatCannotBeWrittenGoesToTheErrorHandler) {
  DoorSysVisit visit;
  DoorHarness& door = visit.door;
  Visit& v = visit.door.v;
  door.run([&] { doorStartUp(v, "qzlotto.cfg"); });
  // Changed after start-up has read the file, so that the write at the exit is what fails.
  v.caller.dropFilePath = visit.dir.path() + "/missing/door.sys";
  EXPECT_EQ(door.run([&] { doorExit(v, ExitMode::NoGoodbye); }), 1);
  EXPECT_NE(visit.dir.read("PORTCO.ERR").find("Portico: ERROR # "), std::string::npos);
}

// The host's log learns of it too: one line naming the file and the error.
TEST(DoorExit, DropFileThatCannotBeWrittenIsNamedForStandardError) {
  DoorSysVisit visit;
  DoorHarness& door = visit.door;
  Visit& v = visit.door.v;
  door.run([&] { doorStartUp(v, "qzlotto.cfg"); });
  // Since it was read, the host has put a folder where the file was.
  std::filesystem::remove(visit.dir.file("door.sys"));
  std::filesystem::create_directory(visit.dir.file("door.sys"));
  EXPECT_EQ(door.run([&] { doorExit(v, ExitMode::NoGoodbye); }), 1);
  // The first 33 characters end just before the date. The error handler writes "in Line", where
  // the line logged for a recorded error says "AT LINE".
  EXPECT_EQ(platform::splitTextLines(visit.dir.read("PORTCO.ERR")).at(0).substr(0, 33),
            "Portico: ERROR #  75  in Line 30 ");
  EXPECT_EQ(v.door.startUpFailures,
            std::vector<std::string>{"drop file door.sys: Path/File access error"});
}

}  // namespace
}  // namespace qz
