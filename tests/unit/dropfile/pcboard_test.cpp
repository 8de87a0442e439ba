#include "dropfile/pcboard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "dropfile/drop_file.h"
#include "dropfile_fixture.h"
#include "system/runtime_error.h"

namespace qz {
namespace {

using test::FixedClock;
using test::fixture;
using test::TempDir;

// Low byte first, as the 16-bit fields of these files hold it: 615 is 0x0267 and becomes 67 02. A
// negative goes in as two's complement, so -3 becomes FD FF.
std::string i16Bytes(int v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// The fixture with bytes put over it at the given offsets.
std::string patched(std::string bytes, const std::map<std::size_t, std::string>& changes) {
  // Offsets count from 0 and a change covers as many bytes as it brings, so the length stays the
  // same while the change ends inside the file. An offset past the end throws std::out_of_range.
  for (const auto& [offset, data] : changes) bytes.replace(offset, data.size(), data);
  return bytes;
}

// A PCBoard node's files as the BBS leaves them, in a directory of its own.
struct PcboardNode {
  // The caller's path says PCB/ while the directory on disk is pcb, and the file names differ in
  // case as well, so reading through a node also needs names to be matched without regard to case.
  FixedClock clock;
  TempDir dir;
  CallerRecord r;

  // Both drop files are written whichever is asked for; dropFile only picks the one the caller's
  // record points to. PCBDAT is cleared first because a value left in the environment would lead
  // the reader to another PCBOARD.DAT.
  explicit PcboardNode(const std::string& dropFile,
                       const std::string& sys = fixture("pcboard.sys")) {
    ::unsetenv("PCBDAT");
    std::filesystem::create_directories(dir.path() + "/pcb");
    dir.write("pcb/pcboard.sys", sys);
    dir.write("pcb/users.sys", fixture("users.sys"));
    // The line is put in here because it has to name the user file of this directory, again in
    // another case than the one on disk.
    dir.write("pcb/PCBoard.Dat", test::withLines(fixture("pcboard.dat"), {{29, "PCB/USERS"}}));
    dir.write("pcb/users", fixture("users"));
    r.dropFilePath = "PCB/" + dropFile;
  }
  std::string read(const std::string& name) const { return dir.read("pcb/" + name); }
};

// Hands back the error by value so that a test can look at its code and location. When nothing is
// thrown the test is marked as failed, and the empty error lets the caller's loop go on to its
// next case.
RuntimeError readError(CallerRecord& r) {
  test::FixedClock clock;
  try {
    readDropFile(r, {clock});
  } catch (const RuntimeError& e) {
    return e;
  }
  ADD_FAILURE() << "no error";
  return {};
}

TEST(PcboardSys, ReadsTheDropFileAndTheCallersUserRecord) {
  test::FixedClock clock;
  PcboardNode node("PCBOARD.SYS");
  ASSERT_TRUE(readDropFile(node.r, {clock}));
  // Fields come from two files here. The logon minute 615 also gives the text, 10 * 60 + 15 being
  // 10:15, and the 1000 K allowed is held as bytes. Text is not trimmed everywhere: the language
  // keeps its blank, and the comment keeps its full width of 30, 9 letters and 21 blanks.
  test::expectFields(node.r, {
                                 QZ_FIELD(dropFileKind, kDropPcboardSys),
                                 QZ_FIELD(screenDisplay, true),
                                 QZ_FIELD(printerOn, false),
                                 QZ_FIELD(pageBell, true),
                                 QZ_FIELD(callerAlarm, false),
                                 QZ_FIELD(sysopFlagChar, "X"),
                                 QZ_FIELD(errorCorrected, true),
                                 QZ_FIELD(graphicsModeText, "Y"),
                                 QZ_FIELD(colorGraphics, true),
                                 QZ_FIELD(nodeChatChar, "A"),
                                 QZ_FIELD(portSpeed, "19200"),
                                 QZ_FIELD(connectSpeed, "2400"),
                                 QZ_FIELD(userRecordNumber, 2),
                                 QZ_FIELD(firstName, "JOHN"),
                                 QZ_FIELD(password, "SECRET"),
                                 QZ_FIELD(logonMinute, 615),
                                 QZ_FIELD(minutesUsed, 5),
                                 QZ_FIELD(logonTimeText, "10:15"),
                                 QZ_FIELD(timeAllowed, 90),
                                 QZ_FIELD(downloadBytesAllowed, 1000 * 1024),
                                 QZ_FIELD(currentConference, "1"),
                                 QZ_FIELD(pcbLanguage, "ENG "),
                                 QZ_FIELD(userName, "JOHN SMITH"),
                                 QZ_FIELD(minutesLeft, 60),
                                 QZ_FIELD(nodeNumber, 3),
                                 QZ_FIELD(comPort, 2),
                                 QZ_FIELD(usersFilePath, "PCB/USERS"),
                                 QZ_FIELD(city, "SPRINGFIELD, IL"),
                                 QZ_FIELD(dataPhone, "217-555-3434"),
                                 QZ_FIELD(homePhone, "217-555-1212"),
                                 QZ_FIELD(lastDateOn, "01-31-94"),
                                 QZ_FIELD(expertMode, "Y"),
                                 QZ_FIELD(defaultProtocol, "Z"),
                                 QZ_FIELD(lastNewFilesScanDate, "941230"),
                                 QZ_FIELD(securityLevel, 110),
                                 QZ_FIELD(timesOn, 12),
                                 QZ_FIELD(pageLength, 24),
                                 QZ_FIELD(totalUploads, 5),
                                 QZ_FIELD(totalDownloads, 17),
                                 QZ_FIELD(userComment, "A REGULAR" + std::string(21, ' ')),
                                 QZ_FIELD(expirationDate, "991231"),
                             });
}

TEST(PcboardSys, WrittenBackAfterAVisit) {
  test::FixedClock clock;
  PcboardNode node("PCBOARD.SYS");
  ASSERT_TRUE(readDropFile(node.r, {clock}));
  test::visit(node.r);
  // Set by hand so that the 16-bit count at offset 54 has a value other than the 5 that was read.
  node.r.minutesUsed = 15;
  ASSERT_TRUE(writeDropFile(node.r, clock));
  // Offsets 2 and 4 are flags two characters wide, "-1" for on and " 0" for off. The minutes left
  // at 109 go from 60 to 45.
  EXPECT_EQ(node.read("pcboard.sys"),
            patched(fixture("pcboard.sys"),
                    {{2, "-1"}, {4, " 0"}, {54, i16Bytes(15)}, {109, i16Bytes(45)}}));
  // The level is one byte of the caller's record; the other records stay as they were.
  EXPECT_EQ(node.read("users"), patched(fixture("users"), {{400 + 107, std::string(1, '\x14')}}));
  // The write has to go to the lower-case file already there. On a file system that tells case
  // apart, a second file under the caller's spelling would leave the BBS reading the old one.
  EXPECT_FALSE(node.dir.exists("pcb/PCBOARD.SYS"));
}

TEST(UsersSys, ReadsUsersSysOverPcboardSysAndTheUserRecord) {
  test::FixedClock clock;
  PcboardNode node("USERS.SYS");
  ASSERT_TRUE(readDropFile(node.r, {clock}));
  // Three files feed this record: PCBOARD.SYS gives the speed, the minutes left and the record
  // number, USERS.SYS the caller's own data, and the user file what USERS.SYS has no value for.
  // The comment ends at its text here, unlike the padded one that the PCBOARD.SYS kind takes from
  // the user file.
  test::expectFields(node.r, {
                                 QZ_FIELD(dropFileKind, kDropUsersSys),
                                 QZ_FIELD(connectSpeed, "2400"),
                                 QZ_FIELD(minutesLeft, 60),
                                 QZ_FIELD(userRecordNumber, 2),
                                 // Not read for this kind.
                                 QZ_FIELD(pcbLanguage, ""),
                                 QZ_FIELD(minutesUsed, 0),
                                 // From USERS.SYS, NULs and all.
                                 QZ_FIELD(userName, "JOHN SMITH"),
                                 QZ_FIELD(city, "SPRINGFIELD, IL"),
                                 QZ_FIELD(password, "SECRET"),
                                 QZ_FIELD(dataPhone, "217-555-3434"),
                                 QZ_FIELD(homePhone, "217-555-1212"),
                                 QZ_FIELD(expertMode, "Y"),
                                 QZ_FIELD(defaultProtocol, "Z"),
                                 QZ_FIELD(securityLevel, 110),
                                 QZ_FIELD(timesOn, 12),
                                 QZ_FIELD(pageLength, 24),
                                 QZ_FIELD(totalUploads, 5),
                                 QZ_FIELD(totalDownloads, 17),
                                 QZ_FIELD(userComment, "A REGULAR"),
                                 QZ_FIELD(elapsedTimeOn, 25),
                                 // From the user file.
                                 QZ_FIELD(lastDateOn, "01-31-94"),
                                 QZ_FIELD(lastNewFilesScanDate, "941230"),
                                 QZ_FIELD(expirationDate, "991231"),
                             });
}

TEST(UsersSys, WrittenBackAfterAVisit) {
  test::FixedClock clock;
  PcboardNode node("USERS.SYS");
  ASSERT_TRUE(readDropFile(node.r, {clock}));
  test::visit(node.r);
  node.r.minutesUsed = 15;
  // Moves the elapsed time from the 25 that was read to 20. It must not touch the minutes used,
  // which go to PCBOARD.SYS as the 15 set above.
  node.r.timeAdjustment = -5;
  ASSERT_TRUE(writeDropFile(node.r, clock));
  // The language is not written for this kind.
  EXPECT_EQ(node.read("pcboard.sys"),
            patched(fixture("pcboard.sys"),
                    {{2, "-1"}, {4, " 0"}, {54, i16Bytes(15)}, {109, i16Bytes(45)}}));
  // The user file holds the level in one byte even though USERS.SYS has 16 bits for it, so both
  // are written for this kind.
  EXPECT_EQ(node.read("users"), patched(fixture("users"), {{400 + 107, std::string(1, '\x14')}}));
  // Updated, the time of the exit, the level in 16 bits and the elapsed time less 5; the tail
  // beyond 258 bytes as it was.
  EXPECT_EQ(node.read("users.sys"), patched(fixture("users.sys"), {{39, std::string(1, '\1')},
                                                                   {134, "10:10 "},
                                                                   {145, i16Bytes(20)},
                                                                   {220, i16Bytes(20)}}));
}

TEST(PcboardSys, SpeedsAndPlaces) {
  test::FixedClock clock;
  struct Case {
    std::string connect;
    std::string expected;
  };
  // Blanks on either side are dropped and letters are raised, so "local" and "LOCAL" mean the same
  // to code that compares the speed later.
  const Case cases[] = {{"local", "LOCAL"}, {"2400 ", "2400"}, {" 9600", "9600"}};
  for (const auto& c : cases) {
    std::string speed = c.connect;
    // The field is five bytes wide. A shorter value has to be padded, or the end of the fixture's
    // own speed would stay behind it.
    speed.resize(5, ' ');
    PcboardNode node("PCBOARD.SYS", patched(fixture("pcboard.sys"), {{18, speed}}));
    ASSERT_TRUE(readDropFile(node.r, {clock}));
    EXPECT_EQ(node.r.connectSpeed, c.expected) << c.connect;
  }
}

TEST(PcboardSys, EmptyConnectSpeedEndsSilentlyWritingNothing) {
  test::FixedClock clock;
  PcboardNode node("PCBOARD.SYS", patched(fixture("pcboard.sys"), {{18, "     "}}));
  // Five blanks are no damaged file but a node without a caller, so the end comes as ProgramEnd
  // and not as a RuntimeError with a code and location.
  EXPECT_THROW(readDropFile(node.r, {clock}), ProgramEnd);
  EXPECT_EQ(node.read("pcboard.sys"), patched(fixture("pcboard.sys"), {{18, "     "}}));
}

TEST(PcboardSys, GraphicsOtherThanYBecomesN) {
  test::FixedClock clock;
  // The comparison is exact: a small y does not count as Y. The caller gets no color, and the
  // record built for writing carries N, so the y that was read does not survive a write.
  PcboardNode node("PCBOARD.SYS", patched(fixture("pcboard.sys"), {{11, "y"}}));
  ASSERT_TRUE(readDropFile(node.r, {clock}));
  EXPECT_FALSE(node.r.colorGraphics);
  EXPECT_EQ(node.r.graphicsModeText, "N");
  EXPECT_EQ(pcboardSysRecordFor(node.r)[11], 'N');
}

TEST(PcboardSys, BrokenFilesAreRunTimeErrors) {
  struct Case {
    std::string name;
    // Runs after the node is complete, so that each case breaks one thing in files that would
    // otherwise be read without error.
    std::function<void(PcboardNode&)> damage;
    std::string dropFile;
    i16 code;
  };
  const Case cases[] = {
      {"short PCBOARD.SYS",
       [](PcboardNode& n) { n.dir.write("pcb/pcboard.sys", std::string(100, ' ')); }, "PCBOARD.SYS",
       kErrInputPastEnd},
      {"no PCBOARD.DAT",
       [](PcboardNode& n) { std::filesystem::remove(n.dir.file("pcb/PCBoard.Dat")); },
       "PCBOARD.SYS", kErrFileNotFound},
      {"short PCBOARD.DAT",
       [](PcboardNode& n) {
         std::string lines;
         for (int i = 0; i < 118; ++i) lines += "PCB/USERS\r\n";
         n.dir.write("pcb/PCBoard.Dat", lines);
       },
       "PCBOARD.SYS", kErrInputPastEnd},
      {"no user file", [](PcboardNode& n) { std::filesystem::remove(n.dir.file("pcb/users")); },
       "PCBOARD.SYS", kErrFileNotFound},
      {"no user file (kind 2)",
       [](PcboardNode& n) { std::filesystem::remove(n.dir.file("pcb/users")); }, "USERS.SYS",
       kErrFileNotFound},
      {"record past the end",
       [](PcboardNode& n) {
         // Records are 400 bytes and count from 1, so number 2 starts at byte 400 and number 4
         // would start at byte 1200, beyond what the fixture holds.
         n.dir.write("pcb/pcboard.sys", patched(fixture("pcboard.sys"), {{23, i16Bytes(4)}}));
       },
       "PCBOARD.SYS", kErrInputPastEnd},
      {"record number 0",
       [](PcboardNode& n) {
         // Number 0 would put the record before the start of the file. It has a code of its own,
         // apart from the one for running past the end.
         n.dir.write("pcb/pcboard.sys", patched(fixture("pcboard.sys"), {{23, i16Bytes(0)}}));
       },
       "PCBOARD.SYS", kErrBadRecordNumber},
      {"record number negative",
       [](PcboardNode& n) {
         // Asked for through USERS.SYS, to show that the record number of PCBOARD.SYS is checked
         // for that kind as well.
         n.dir.write("pcb/pcboard.sys", patched(fixture("pcboard.sys"), {{23, i16Bytes(-3)}}));
       },
       "USERS.SYS", kErrBadRecordNumber},
      {"no USERS.SYS", [](PcboardNode& n) { std::filesystem::remove(n.dir.file("pcb/users.sys")); },
       "USERS.SYS", kErrFileNotFound},
      {"short USERS.SYS",
       [](PcboardNode& n) { n.dir.write("pcb/users.sys", fixture("users.sys").substr(0, 257)); },
       "USERS.SYS", kErrInputPastEnd},
  };
  for (const auto& c : cases) {
    PcboardNode node(c.dropFile);
    c.damage(node);
    RuntimeError e = readError(node.r);
    EXPECT_EQ(e.code, c.code) << c.name;
    // The location is the same whichever of the files is at fault, so only the code tells the
    // cases apart.
    EXPECT_EQ(e.location, kPcboardLocation) << c.name;
  }
}

TEST(PcboardSys, LevelOrPageLengthBeyondAByteIsAnErrorAndWritesNothing) {
  test::FixedClock clock;
  struct Case {
    std::string dropFile;
    i32 level;
    i16 pageLength;
  };
  // A byte holds 0 to 255. Cut to its low byte, 256 would be stored as 0, -1 as 255 and 300 as 44,
  // each a level the caller never had. In the last case the level fits, so the page length alone
  // has to stop the write.
  const Case cases[] = {{"PCBOARD.SYS", 256, 24},
                        {"PCBOARD.SYS", -1, 24},
                        {"USERS.SYS", 300, 24},
                        {"USERS.SYS", 20, 256}};
  for (const auto& c : cases) {
    PcboardNode node(c.dropFile);
    ASSERT_TRUE(readDropFile(node.r, {clock}));
    node.r.securityLevel = c.level;
    node.r.pageLength = c.pageLength;
    try {
      writeDropFile(node.r, clock);
      ADD_FAILURE() << c.level << " written";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code, kErrIllegalFunctionCall);
    }
    // The values must be checked before the first file is changed. Otherwise the error would leave
    // PCBOARD.SYS updated and the user file not, and the two would disagree about the visit.
    EXPECT_EQ(node.read("users"), fixture("users"));
    EXPECT_EQ(node.read("pcboard.sys"), fixture("pcboard.sys"));
  }
}

TEST(PcboardDat, WhereItIsLookedFor) {
  struct Case {
    // Null leaves the variable unset. An empty string sets it to nothing, which must count as
    // unset too.
    const char* pcbdat;
    i16 kind;
    std::string dropFile;
    std::string path;
  };
  const Case cases[] = {
      {nullptr, kDropPcboardSys, "D:\\PCB\\PCBOARD.SYS", "D:\\PCB\\PCBOARD.DAT"},
      {nullptr, kDropPcboardSys, "  /bbs/pcb/PCBOARD.SYS ", "/bbs/pcb/PCBOARD.DAT"},
      {nullptr, kDropUsersSys, "D:\\PCB\\USERS.SYS", "D:\\PCB\\PCBOARD.DAT"},
      {nullptr, kDropUsersSys, "/bbs/node2/USERS.SYS", "/bbs/node2/PCBOARD.DAT"},
      {"", kDropUsersSys, "/bbs/USERS.SYS", "/bbs/PCBOARD.DAT"},
      {"/etc/pcb/pcboard.dat", kDropUsersSys, "/bbs/USERS.SYS", "/etc/pcb/pcboard.dat"},
      {"/etc/pcb/pcboard.dat", kDropPcboardSys, "/bbs/PCBOARD.SYS", "/etc/pcb/pcboard.dat"},
  };
  for (const auto& c : cases) {
    if (c.pcbdat != nullptr) {
      ::setenv("PCBDAT", c.pcbdat, 1);
    } else {
      ::unsetenv("PCBDAT");
    }
    CallerRecord r;
    r.dropFileKind = c.kind;
    r.dropFilePath = c.dropFile;
    EXPECT_EQ(pcboardDatPath(r), c.path) << c.dropFile;
  }
  ::unsetenv("PCBDAT");
}

TEST(PcboardDat, Line29BeforeLine28) {
  std::string dat = fixture("pcboard.dat");
  // Both lines hold a path here, so the result shows which one is taken when they differ.
  EXPECT_EQ(
      usersFileFromPcboardDat(test::withLines(dat, {{28, "/wrong"}, {29, "/pcb/USERS"}}), "x"),
      "/pcb/USERS");
}

TEST(PcboardDat, PcbdatNamesTheFile) {
  test::FixedClock clock;
  // The node has to be built before PCBDAT is set, because its constructor clears the variable.
  PcboardNode node("PCBOARD.SYS");
  node.dir.write("elsewhere.dat", test::withLines(fixture("pcboard.dat"), {{29, "PCB/USERS"}}));
  // With the usual file gone, a read that succeeds must have gone through PCBDAT.
  std::filesystem::remove(node.dir.file("pcb/PCBoard.Dat"));
  ::setenv("PCBDAT", "elsewhere.dat", 1);
  // EXPECT and not ASSERT, since an early return would skip the unsetenv and pass the variable on
  // to later tests.
  EXPECT_TRUE(readDropFile(node.r, {clock}));
  ::unsetenv("PCBDAT");
  EXPECT_EQ(node.r.securityLevel, 110);
}

TEST(PcbRecords, ShortOrEmptyTextGoesBackPaddedOrCut) {
  FixedClock clock;
  CallerRecord r;
  r.dropFileKind = kDropPcboardSys;
  // The second record of the fixture, the same caller the nodes above use.
  parsePcbUserRecord(r, fixture("users").substr(400, 400), kDropPcboardSys);
  // Longer than its 24 bytes, it must be cut and not run into the field behind it, which starts at
  // 25 + 24 = 49.
  r.city = "A CITY NAME THAT IS MUCH TOO LONG FOR ITS FIELD";
  r.lastDateOn = "12-31-99";
  r.expertMode = "";
  std::string out = pcbUserRecordFor(r);
  // Must hold before the checks below, which take bytes from fixed places in the record.
  ASSERT_EQ(out.size(), kPcbUserRecordSize);
  EXPECT_EQ(out.substr(25, 24), "A CITY NAME THAT IS MUCH");
  EXPECT_EQ(out.substr(49, 12), fixture("users").substr(449, 12));
  // The date is turned around on its way back, from month-day-year with dashes to six digits with
  // the year first.
  EXPECT_EQ(out.substr(87, 6), "991231");
  // An empty text becomes a blank, so the one-byte field keeps its place and nothing after it
  // moves.
  EXPECT_EQ(out[98], ' ');
}

}  // namespace
}  // namespace qz
