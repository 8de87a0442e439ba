/*
 * Runs doorStartUp on small game directories and checks the caller record it fills, the kind of
 * line it chooses and what the console shows. The inputs are the command line, qzlotto.cfg, the
 * drop file that it names, environment variables and the answers of the harness's fake line. A
 * result of -1 from run means that start-up returned and the door would go on; 0 or 1 is the exit
 * code of a visit that ended inside it. Everything start-up reads has to be in place before run is
 * called, so each case builds its directory and settings first.
 */
#include "door/door_start_up.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "door/caller_line_choice.h"
#include "screen/screen_io.h"
#include "storage/files.h"
#include "support/door_harness.h"
#include "support/temp_dir.h"

namespace qz {
namespace {

using test::doorFixture;
using test::DoorHarness;
using test::TempDir;

// The fixture DOOR.SYS with line `n` (from 1) replaced.
std::string doorSysWith(int n, const std::string& text) {
  std::vector<std::string> lines = platform::splitTextLines(doorFixture("door.sys"));
  lines[static_cast<std::size_t>(n - 1)] = text;
  return platform::crlfLines(lines);
}

// A game directory holding qzlotto.cfg (naming `dropFile`) and the drop file.
struct GameDir {
  // Empty dropBytes mean that no drop file is written, which leaves the configuration naming a
  // missing file. Any other name gets the DOOR.SYS fixture's bytes unless the caller passes
  // others.
  explicit GameDir(const std::string& dropFile = "door.sys",
                   const std::string& dropBytes = doorFixture("door.sys")) {
    // The blanks around the names are there to be trimmed: RemoteCallerFromDoorSys expects "Test
    // BBS" and, from the last two lines together, "Sam Sysop".
    dir.write("qzlotto.cfg", dropFile + "\r\n Test BBS \r\n Sam \r\n Sysop \r\n");
    if (!dropBytes.empty()) dir.write(dropFile, dropBytes);
  }
  TempDir dir;
};

// Sets an environment variable for as long as the object lives, replacing any value it had. The
// destructor removes the variable and does not bring an earlier value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() { ::unsetenv(name_); }

 private:
  // The pointer is kept, not the text, so the name must outlive the object; the tests pass string
  // literals.
  const char* name_;
};

TEST(MajorVersion, LeadingNumberOfTheRelease) {
  // Reading stops at the first character that is no digit, so "10" gives 10 and not 1. A text that
  // does not begin with a digit gives 0.
  const std::pair<const char*, int> cases[] = {
      {"6.1.0-18-amd64", 6}, {"3.0", 3}, {"2.6.32-754.el6", 2}, {"", 0}, {"x", 0}, {"10", 10}};
  for (const auto& [release, major] : cases) EXPECT_EQ(majorVersion(release), major) << release;
}

TEST(DoorStartUp, LocalVisitNeedsNoConfigurationFile) {
  // LOCAL counts in either case and also after a path. The directory stays empty, so a start that
  // tried to read the named configuration would fail instead of returning -1.
  for (const char* line : {"LOCAL", "local", "D:\\DOORS\\QZLOTTO.CFG LOCAL"}) {
    TempDir dir;
    DoorHarness door;
    auto& v = door.v;
    EXPECT_EQ(door.run([&] { doorStartUp(v, line); }), -1) << line;
    const CallerRecord& r = v.caller;
    EXPECT_EQ(r.userName, "SysOp");
    EXPECT_EQ(r.firstName, "SysOp");
    EXPECT_EQ(r.bbsName, "Local");
    EXPECT_EQ(r.minutesLeft, 999);
    EXPECT_EQ(r.timesOn, 1);
    EXPECT_EQ(r.comPort, 1);
    EXPECT_TRUE(r.localMode);
    EXPECT_EQ(r.nodeNumber, 1);
    EXPECT_TRUE(r.screenDisplay);
    EXPECT_EQ(r.logonTimeText, "12:00");
    // Minutes since midnight: the harness's clock stands at 12:00, and 12 * 60 = 720.
    EXPECT_EQ(r.logonMinute, 720);
    EXPECT_EQ(r.doorStartMinute, 720);
    // Month, day and two-digit year without separators, from 12-20-2026.
    EXPECT_EQ(r.lastDateOn, "122026");
    EXPECT_EQ(r.connectSpeed, "LOCAL");
    EXPECT_EQ(r.portSpeed, "LOCAL");
    EXPECT_TRUE(r.ansiTerminal);
    EXPECT_TRUE(r.colorGraphics);
    EXPECT_EQ(r.dropFileKind, kDropNone);
    EXPECT_EQ(door.line.opens(), 0);
    EXPECT_EQ(v.timing.DoorActive, 1);
    // Counted in seconds since midnight, unlike the minutes above: 12 * 3600 = 43200.
    EXPECT_EQ(v.input.LastKeyTime, 12 * 3600);
    EXPECT_EQ(v.caller.minutesLeftNow, 999);  // the clear screen drew the status line
    EXPECT_NE(door.console.text(24), std::string(80, ' '));
  }
}

TEST(DoorStartUp, RemoteCallerFromDoorSys) {
  GameDir game;
  DoorHarness door;
  auto& v = door.v;
  v.caller.doorTitle = "Q&Z Lotto!";
  EXPECT_EQ(door.run([&] { doorStartUp(v, "qzlotto.cfg"); }), -1);
  const CallerRecord& r = v.caller;
  EXPECT_EQ(r.dropFileKind, kDropDoorSys);
  // The path is kept as the configuration gives it, relative to the game directory; the exit uses
  // this field to write the file back.
  EXPECT_EQ(r.dropFilePath, "door.sys");
  EXPECT_EQ(r.bbsName, "Test BBS");
  EXPECT_EQ(r.sysopName, "Sam Sysop");
  EXPECT_EQ(r.userName, "John Doe");
  EXPECT_EQ(r.firstName, "John");
  EXPECT_FALSE(r.localMode);
  EXPECT_EQ(r.comPort, 1);
  EXPECT_EQ(currentLineKind(v), LineKind::Serial);
  EXPECT_TRUE(door.line.isOpen());
  // The screen was cleared before the line was opened: the caller got nothing yet.
  EXPECT_EQ(door.line.sent(), "");
}

TEST(DoorStartUp, CommandLineWordsAndTheDriversAnswer) {
  struct Case {
    std::string commandLine;
    const char* irqEnv;
    int driverAnswer;
    i16 irq;
    bool fossil;
    bool notInitialized;
  };
  // "/5" gives the IRQ number and FD asks for the driver. In the second row the answer 0 brings
  // the message, yet useFossil stays true. "/%IRQ%" takes its number from the environment. The
  // last row shows that an answering driver is not used without FD.
  const Case cases[] = {
      {"qzlotto.cfg /5 FD", nullptr, 6484, 5, true, false},
      {"qzlotto.cfg FD", nullptr, 0, 0, true, true},
      {"qzlotto.cfg /%IRQ%", "7", 6484, 7, false, false},
      {"qzlotto.cfg", nullptr, 6484, 0, false, false},
  };
  for (const auto& c : cases) {
    GameDir game;
    DoorHarness door;
    auto& v = door.v;
    // Held by pointer so that IRQ is set only in the row that names a value; it is removed again
    // at the end of that pass, before the next row starts.
    std::unique_ptr<ScopedEnv> irq;
    if (c.irqEnv != nullptr) irq = std::make_unique<ScopedEnv>("IRQ", c.irqEnv);
    door.line.setDriverAnswer(c.driverAnswer);
    EXPECT_EQ(door.run([&] { doorStartUp(v, c.commandLine); }), -1);
    EXPECT_EQ(v.caller.irqNumber, c.irq) << c.commandLine;
    EXPECT_EQ(v.caller.useFossil, c.fossil) << c.commandLine;
    EXPECT_EQ(currentLineKind(v), c.fossil ? LineKind::Stdio : LineKind::Serial);
    // Without FD the signature is not checked, since the driver's answer plays no part in those
    // rows.
    if (c.fossil) {
      EXPECT_EQ(v.caller.fossilSignature, c.driverAnswer);
    }
    const bool shown =
        door.console.text(10).find("Fossil driver not initialized!") != std::string::npos;
    EXPECT_EQ(shown, c.notInitialized) << c.commandLine;
    // The message stands for Delay 5 (90 ticks) and the door goes on.
    EXPECT_EQ(door.clock.monotonicMillis(), c.notInitialized ? 4946 : 0);
  }
}

TEST(DoorStartUp, LinuxHostLinesAndLocalDropFiles) {
  struct Case {
    std::string line1;
    std::string speed;
    bool localMode;
    LineKind kind;
  };
  // Port 0 followed by a word names a standard stream or a socket; port 0 alone makes the visit
  // local. The last row is local through its speed, although it has a port.
  const Case cases[] = {
      {"COM2:", "38400", false, LineKind::Serial},
      {"COM0:STDIO", "38400", false, LineKind::Stdio},
      {"COM0:SOCKET7", "38400", false, LineKind::Socket},
      {"COM0:", "38400", true, LineKind::None},
      {"COM1:", "LOCAL", true, LineKind::None},
  };
  for (const auto& c : cases) {
    GameDir game("door.sys", doorSysWith(1, c.line1));
    DoorHarness door;
    auto& v = door.v;
    if (c.speed == "LOCAL") game.dir.write("door.sys", doorSysWith(2, "LOCAL"));
    EXPECT_EQ(door.run([&] { doorStartUp(v, "qzlotto.cfg"); }), -1);
    EXPECT_EQ(v.caller.localMode, c.localMode) << c.line1;
    EXPECT_EQ(currentLineKind(v), c.kind) << c.line1;
    EXPECT_EQ(door.line.opens(), c.localMode ? 0 : 1) << c.line1;
  }
}

// DOOR32.SYS names the line by comm type and handle; CONNECT= on the command line comes before
// every line a drop file names, LOCAL after all of them.
TEST(DoorStartUp, Door32SysAndConnectChooseTheLine) {
  struct Case {
    std::string commType;
    std::string handle;
    std::string commandLine;
    LineKind kind;
    int descriptor;
  };
  // With comm type 2, a handle of 0 or -1 means standard input and output and is stored as -1. FD
  // and CONNECT change the kind of line but leave a socket's handle in the record, so 7 stays.
  // With comm type 0 the handle is dropped: even 7 is stored as -1.
  const Case cases[] = {
      {"2", "7", "qzlotto.cfg", LineKind::Socket, 7},
      {"2", "0", "qzlotto.cfg", LineKind::Stdio, -1},
      {"2", "-1", "qzlotto.cfg", LineKind::Stdio, -1},
      {"2", "7", "qzlotto.cfg FD", LineKind::Stdio, 7},
      {"1", "5", "qzlotto.cfg", LineKind::Serial, 5},
      {"0", "0", "qzlotto.cfg", LineKind::None, -1},
      {"2", "7", "qzlotto.cfg CONNECT=5000", LineKind::Connect, 7},
      // A line named on the command line wins over a comm type that says local.
      {"0", "0", "qzlotto.cfg CONNECT=5000", LineKind::Connect, -1},
      {"0", "-1", "qzlotto.cfg FD", LineKind::Stdio, -1},
      {"0", "7", "qzlotto.cfg FD", LineKind::Stdio, -1},
  };
  for (const auto& c : cases) {
    const std::string drop = platform::crlfLines(
        {c.commType, c.handle, "38400", "BBS", "3", "Jane Roe", "Jane", "20", "45", "1", "2"});
    GameDir game("door32.sys", drop);
    DoorHarness door;
    auto& v = door.v;
    EXPECT_EQ(door.run([&] { doorStartUp(v, c.commandLine); }), -1) << c.commandLine;
    const std::string what = c.commType + "/" + c.handle + " " + c.commandLine;
    EXPECT_EQ(v.caller.dropFileKind, kDropDoor32Sys) << what;
    EXPECT_EQ(currentLineKind(v), c.kind) << what;
    EXPECT_EQ(v.caller.socketDescriptor, c.descriptor) << what;
    EXPECT_EQ(v.caller.userName, "Jane Roe") << what;
    EXPECT_EQ(v.caller.firstName, "Jane") << what;
    EXPECT_EQ(v.caller.nodeNumber, 2) << what;
    EXPECT_EQ(door.line.opens(), c.kind == LineKind::None ? 0 : 1) << what;
  }
}

// The word UTF8, or the configuration's line after the ones the format needs (line 5; line 7 for
// GTUSER.BBS), has everything sent to the caller converted from CP437 to UTF-8.
TEST(DoorStartUp, Utf8CallerFromTheCommandLineOrTheConfiguration) {
  struct Case {
    std::string dropFile;
    std::string moreLines;
    std::string commandLine;
    bool utf8;
  };
  const Case cases[] = {
      {"door.sys", "", "qzlotto.cfg UTF8", true},
      {"door.sys", "UTF8\r\n", "qzlotto.cfg", true},
      {"door.sys", " utf8 \r\n", "qzlotto.cfg", true},
      {"door.sys", "CP437\r\n", "qzlotto.cfg", false},
      {"door.sys", "CP437\r\n", "qzlotto.cfg UTF8", true},
      {"door.sys", "", "qzlotto.cfg", false},
      {"door.sys", "\r\nUTF8\r\n", "qzlotto.cfg", false},
      {"gtuser.bbs", "2\r\n3\r\nUTF8\r\n", "qzlotto.cfg", true},
      {"gtuser.bbs", "UTF8\r\n", "qzlotto.cfg", false},
      {"gtuser.bbs", "2\r\n3\r\n", "qzlotto.cfg UTF8", true},
  };
  for (const auto& c : cases) {
    const std::string what = c.dropFile + " [" + c.moreLines + "] " + c.commandLine;
    GameDir game(c.dropFile, doorFixture(c.dropFile));
    // Replaces the configuration that GameDir wrote, to add the extra lines after the four fixed
    // ones.
    game.dir.write("qzlotto.cfg", c.dropFile + "\r\nTest BBS\r\nSam\r\nSysop\r\n" + c.moreLines);
    DoorHarness door;
    auto& v = door.v;
    EXPECT_EQ(door.run([&] { doorStartUp(v, c.commandLine); }), -1) << what;
    EXPECT_EQ(v.caller.utf8, c.utf8) << what;
    if (c.dropFile == "gtuser.bbs" && !c.moreLines.empty() && c.moreLines[0] == '2') {
      EXPECT_EQ(v.caller.comPort, 2) << what;
      EXPECT_EQ(v.caller.nodeNumber, 3) << what;
    }
    // The escape sequence and the letter must pass unchanged, while the box characters and the
    // bytes 0xFE and 0xFF are converted. The blank before the A is needed: A is a hex digit and
    // would otherwise be read as part of the escape \xbb.
    sendToCaller(v, "\x1b[1;1H\xc9\xcd\xbb A\xfe\xff");
    EXPECT_EQ(door.line.sent(), c.utf8 ? "\x1b[1;1H\u2554\u2550\u2557 A\u25a0\u00a0"
                                       : "\x1b[1;1H\xc9\xcd\xbb A\xfe\xff")
        << what;
  }
}

TEST(DoorStartUp, FirstNameOnlyFromATwoWordUserName) {
  // A single word leaves the first name empty; with two or more words it is the part before the
  // first blank.
  const std::pair<std::string, std::string> cases[] = {
      {"JOHN", ""}, {"JOHN DOE", "JOHN"}, {"MARY ANN SMITH", "MARY"}};
  for (const auto& [name, first] : cases) {
    GameDir game("door.sys", doorSysWith(10, name));
    DoorHarness door;
    auto& v = door.v;
    door.run([&] { doorStartUp(v, "qzlotto.cfg"); });
    EXPECT_EQ(v.caller.firstName, first) << name;
  }
}

TEST(DoorStartUp, BbsVariablesArePutIntoTheDropFilePath) {
  TempDir home;
  std::filesystem::create_directories(home.file("node1"));
  home.write("node1/door.sys", doorFixture("door.sys"));
  // The first variable is written in lower case but set in upper case, and blanks follow the path.
  // The file on disk is door.sys, so it has to be found without regard to case, while the record
  // keeps the spelling "Door.Sys".
  home.write("qzlotto.cfg", "%pcbdrive%%PCBDIR%/Door.Sys  \r\nTest BBS\r\nSam\r\nSysop\r\n");
  ScopedEnv drive("PCBDRIVE", home.path());
  ScopedEnv dir("PCBDIR", "/node1");
  ::unsetenv("PCBNODE");
  DoorHarness door;
  auto& v = door.v;
  EXPECT_EQ(door.run([&] { doorStartUp(v, "qzlotto.cfg"); }), -1);
  EXPECT_EQ(v.caller.dropFilePath, home.path() + "/node1/Door.Sys");
  EXPECT_EQ(v.caller.userName, "John Doe");
}

TEST(DoorStartUp, GtuserPortAndNodeComeFromTheConfiguration) {
  struct Case {
    std::string extra;
    std::string portText;
    i16 port;
    i16 node;
  };
  // The port's text is kept as written, but 0 or a missing line gives port 1; a negative or
  // missing node gives node 1.
  const Case cases[] = {
      {"3\r\n4\r\n", "3", 3, 4},
      {"0\r\n-2\r\n", "0", 1, 1},
      {"2\r\n", "2", 2, 1},
      {"", "", 1, 1},
  };
  for (const auto& c : cases) {
    GameDir game("gtuser.bbs", doorFixture("gtuser.bbs"));
    game.dir.write("qzlotto.cfg", "GTUSER.BBS\r\nTest BBS\r\nSam\r\nSysop\r\n" + c.extra);
    DoorHarness door;
    auto& v = door.v;
    EXPECT_EQ(door.run([&] { doorStartUp(v, "qzlotto.cfg"); }), -1) << c.extra;
    EXPECT_EQ(v.caller.dropFileKind, kDropGtuserBbs);
    EXPECT_EQ(v.caller.comPortText, c.portText);
    EXPECT_EQ(v.caller.comPort, c.port) << c.extra;
    EXPECT_EQ(v.caller.nodeNumber, c.node) << c.extra;
  }
}

TEST(DoorStartUp, DropFileOfNoKnownFormatIsAConfigurationError) {
  // The file holds valid DOOR.SYS contents, so it is the name alone that gets it refused.
  GameDir game("caller.txt");
  DoorHarness door;
  auto& v = door.v;
  EXPECT_EQ(door.run([&] { doorStartUp(v, "qzlotto.cfg"); }), 1);
  EXPECT_EQ(door.console.text(2, 1, 72),
            "Configuration error!  You must specify the path to one of the following:");
  EXPECT_EQ(door.console.text(3, 1, 61),
            "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,");
  EXPECT_EQ(door.console.text(4, 1, 64),
            "DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, GTUSER.BBS, or TRIBBS.SYS.");
  EXPECT_EQ(door.line.opens(), 0);
  // 3 * 18 = 54 ticks at 18.2 a second are 2967.03 ms, rounded up to 2968.
  EXPECT_EQ(door.clock.monotonicMillis(), 2968);  // Delay 3
}

TEST(DoorStartUp, NoConfigurationPathShowsTheErrorBanner) {
  TempDir dir;
  DoorHarness door;
  auto& v = door.v;
  // A command line of blanks counts as empty.
  EXPECT_EQ(door.run([&] { doorStartUp(v, "   "); }), 1);
  EXPECT_EQ(door.console.text(20, 20, 41), "No Configuration file has been specified!");
  // The first row of the big E: its glyph's top row is 0xFE.
  EXPECT_EQ(door.console.text(8, 20, 7), "#######");
  EXPECT_EQ(door.console.attr(8, 20), 207);
  EXPECT_EQ(door.line.opens(), 0);
  // The banner is shown here without a log entry, unlike the failed reads in the next tests.
  EXPECT_FALSE(dir.exists("PORTCO.ERR"));
}

TEST(DoorStartUp, UnreadableConfigurationGoesToTheErrorHandler) {
  struct Case {
    std::string config;  // empty: no file
    const char* logged;
  };
  // No file at all gives error 53. A file with two of the four lines it needs gives error 62,
  // because reading runs past its end.
  const Case cases[] = {
      {"", "Portico: ERROR #  53  in Line 0 "},
      {"door.sys\r\nTest BBS\r\n", "Portico: ERROR #  62  in Line 0 "},
  };
  for (const auto& c : cases) {
    TempDir dir;
    if (!c.config.empty()) dir.write("qzlotto.cfg", c.config);
    DoorHarness door;
    auto& v = door.v;
    EXPECT_EQ(door.run([&] { doorStartUp(v, "qzlotto.cfg"); }), 1);
    // The first 32 characters end just before the date and time, which are not compared.
    EXPECT_EQ(dir.read("PORTCO.ERR").substr(0, 32), c.logged);
  }
}

// Start-up installs the console reports before it reads: the readers themselves show nothing.
TEST(DoorStartUp, MissingDropFileIsReportedOnTheConsoleAndLogged) {
  GameDir game("door.sys", "");
  DoorHarness door;
  auto& v = door.v;
  EXPECT_EQ(door.run([&] { doorStartUp(v, "qzlotto.cfg"); }), 1);
  EXPECT_NE(door.console.output().find("Error reading System File!!"), std::string::npos);
  EXPECT_EQ(game.dir.read("PORTCO.ERR").substr(0, 33), "Portico: ERROR #  53  in Line 30 ");
  EXPECT_EQ(door.line.opens(), 0);
}

TEST(DoorStartUp, ConfigurationNameIsFoundWithoutRegardToCase) {
  GameDir game;
  DoorHarness door;
  auto& v = door.v;
  EXPECT_EQ(door.run([&] { doorStartUp(v, "QZLOTTO.CFG"); }), -1);
  EXPECT_EQ(v.caller.userName, "John Doe");
}

TEST(DoorStartUp, SystemBelowVersion3EndsThroughTheExit) {
  struct Case {
    std::string commandLine;
    const char* exitText;
    int row;
    int col;
  };
  // The end goes through the normal exit. Without LOCAL, no drop file kind is known yet, so the
  // exit reports a write error; with LOCAL it only says goodbye to the console.
  const Case cases[] = {
      {"qzlotto.cfg", "Error writing System File!!", 20, 20},
      {"LOCAL", "Returning you to DOS", 3, 1},
  };
  for (const auto& c : cases) {
    GameDir game;
    DoorHarness door;
    auto& v = door.v;
    // Has to be replaced before the run, since start-up asks for the release before it reads any
    // file.
    v.machine.kernelRelease = [] { return std::string("2.6.32"); };
    EXPECT_EQ(door.run([&] { doorStartUp(v, c.commandLine); }), 0);
    const std::string text = "This program requires the use of DOS 3.x and above!!";
    if (c.row == 20) {
      EXPECT_EQ(door.console.text(c.row, c.col, 27), c.exitText);
    } else {
      EXPECT_EQ(door.console.text(2, 1, static_cast<int>(text.size())), text);
      EXPECT_EQ(door.console.text(c.row, c.col, 20), c.exitText);
    }
    EXPECT_EQ(v.caller.userName, "");  // nothing was read
    EXPECT_EQ(door.line.opens(), 0);
    EXPECT_EQ(platform::readFile("door.sys"), doorFixture("door.sys"));
  }
}

TEST(DoorStartUp, SerialPortThatCannotBeOpenedIsALostCarrier) {
  GameDir game;
  DoorHarness door;
  auto& v = door.v;
  door.line.setOpenable(false);
  // A lost carrier is an ordinary end, so the code is 0 and not 1. The drop file had been read by
  // then, which is why the exit can write it back below.
  EXPECT_EQ(door.run([&] { doorStartUp(v, "qzlotto.cfg"); }), 0);
  EXPECT_EQ(door.console.text(10, 20, 16), "Carrier lost ...");
  EXPECT_EQ(v.door.startUpFailures,
            std::vector<std::string>{"the caller's line: cannot be opened"});
  EXPECT_NE(platform::readFile("door.sys"), doorFixture("door.sys"));  // written back
}

}  // namespace
}  // namespace qz
