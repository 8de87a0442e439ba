/*
 * Checks DOOR.SYS in both directions: text is parsed into a CallerRecord, and the record is
 * formatted back to text that the host can read. Most tests edit a few lines of the 52-line sample
 * and compare fields, written lines or both. The recurring rule is that a line goes back as it
 * came unless the visit or a stated convention changes it. The last test goes through readDropFile
 * and writeDropFile with a real directory, while the others work on strings alone.
 */
#include "dropfile/drop_formats.h"

#include <gtest/gtest.h>

#include "dropfile/drop_file.h"
#include "dropfile_fixture.h"

namespace qz {
namespace {

using test::FixedClock;
using test::fixture;
using test::TempDir;

// Parses straight into a record with a preset path and a clock of its own. minutesLeftNow is not
// set here, so a caller that compares the whole written text must set it first, directly or
// through visit.
CallerRecord readFixture(const std::string& name) {
  test::FixedClock clock;
  CallerRecord r;
  r.dropFilePath = "DOOR.SYS";
  parseDropText(kDropDoorSys, r, fixture(name), clock);
  return r;
}

// Raw text is kept beside the values derived from it: comPortText "COM2:" gives port 2, and
// logonTimeText "10:15" gives minute 10 * 60 + 15 = 615. lastDateOn is expected with dashes, while
// the other dates keep their slashes.
TEST(DoorSys, FullFileGivesEveryField) {
  FixedClock clock;
  CallerRecord r = readFixture("door52.sys");
  test::expectFields(r, {
                            QZ_FIELD(comPortText, "COM2:"),
                            QZ_FIELD(comPort, 2),
                            QZ_FIELD(localMode, false),
                            QZ_FIELD(hostLine == HostLine::Serial, true),
                            QZ_FIELD(doorSysSpeedText, "2400"),
                            QZ_FIELD(connectSpeed, "2400"),
                            QZ_FIELD(parityBits, 8),
                            QZ_FIELD(nodeNumber, 3),
                            QZ_FIELD(portSpeed, "19200"),
                            QZ_FIELD(screenDisplay, true),
                            QZ_FIELD(printerOn, false),
                            QZ_FIELD(pageBell, true),
                            QZ_FIELD(callerAlarm, true),
                            QZ_FIELD(userName, "JOHN SMITH"),
                            QZ_FIELD(city, "SPRINGFIELD, IL"),
                            QZ_FIELD(homePhone, "217-555-1212"),
                            QZ_FIELD(dataPhone, "217-555-3434"),
                            QZ_FIELD(password, "SECRET"),
                            QZ_FIELD(securityLevel, 30),
                            QZ_FIELD(timesOn, 12),
                            QZ_FIELD(lastDateOn, "12-31-94"),
                            QZ_FIELD(secondsLeftText, "3600"),
                            QZ_FIELD(minutesLeft, 60),
                            QZ_FIELD(graphicsModeText, "GR"),
                            QZ_FIELD(colorGraphics, true),
                            QZ_FIELD(pageLength, 24),
                            QZ_FIELD(expertMode, "Y"),
                            QZ_FIELD(conferencesJoined, "1,2,3"),
                            QZ_FIELD(currentConference, "2"),
                            QZ_FIELD(expirationDate, "12/31/99"),
                            QZ_FIELD(userRecordNumber, 42),
                            QZ_FIELD(defaultProtocol, "Z"),
                            QZ_FIELD(totalUploads, 5),
                            QZ_FIELD(totalDownloads, 17),
                            QZ_FIELD(downloadKToday, 100),
                            QZ_FIELD(downloadKLimit, 2048),
                            QZ_FIELD(birthDate, "01/15/60"),
                            QZ_FIELD(mainDirectoryPath, "C:\\BBS\\MAIN"),
                            QZ_FIELD(genDirectoryPath, "C:\\BBS\\GEN"),
                            QZ_FIELD(dropSysopName, "JANE SYSOP"),
                            QZ_FIELD(aliasName, "JOHNNY"),
                            QZ_FIELD(eventTime, "02:00"),
                            QZ_FIELD(errorCorrected, true),
                            QZ_FIELD(ansiNgText, "Y"),
                            QZ_FIELD(recordLockingText, "N"),
                            QZ_FIELD(defaultColor, 7),
                            QZ_FIELD(timeCredits, 0),
                            QZ_FIELD(lastNewFilesScanDate, "12/30/94"),
                            QZ_FIELD(logonTimeText, "10:15"),
                            QZ_FIELD(logonMinute, 615),
                            QZ_FIELD(lastCallTime, "09:00"),
                            QZ_FIELD(maxDailyFiles, 50),
                            QZ_FIELD(filesDownloadedToday, 2),
                            QZ_FIELD(uploadKTotal, 300),
                            QZ_FIELD(downloadKTotal, 1500),
                            QZ_FIELD(userComment, "A REGULAR"),
                            QZ_FIELD(doorsOpened, 4),
                            QZ_FIELD(messagesLeft, 9),
                            QZ_FIELD(linesRead, 52),
                        });
}

// After a visit only the time left, the level and the toggles change, and the date takes its
// dashes; every other line goes back as it came.
TEST(DoorSys, WrittenBackAfterAVisitByLength) {
  FixedClock clock;
  struct Case {
    const char* fixture;
    int linesWritten;
  };
  // A 31-line file is written back with 32 lines, the shortest length the format is written in,
  // while the other two keep their length.
  for (const Case& c : {Case{"door52.sys", 52}, Case{"door32.sys", 32}, Case{"door31.sys", 32}}) {
    CallerRecord r = readFixture(c.fixture);
    test::visit(r);
    std::map<int, std::string> changes = {
        {7, "Y"}, {8, "N"}, {15, "20"}, {17, "12-31-94"}, {19, "45"}};
    if (c.linesWritten == 32)
      changes[32] = std::string(c.fixture) == "door31.sys" ? "" : "01/15/60";
    EXPECT_EQ(formatDropText(kDropDoorSys, r), test::withLines(fixture(c.fixture), changes))
        << c.fixture;
  }
}

TEST(DoorSys, EmptyDirectoryLinesCutTheFileShort) {
  FixedClock clock;
  std::string full = fixture("door52.sys");
  struct Case {
    std::map<int, std::string> edit;
    std::size_t lines;
  };
  const Case cases[] = {
      {{{33, ""}, {34, ""}}, 32},
      {{{33, ""}}, 32},
      {{{34, ""}}, 33},
  };
  for (const auto& c : cases) {
    CallerRecord r;
    parseDropText(kDropDoorSys, r, test::withLines(full, c.edit), clock);
    EXPECT_EQ(test::linesOf(formatDropText(kDropDoorSys, r)).size(), c.lines);
  }
}

TEST(DoorSys, PortLineChoosesTheCallersLine) {
  FixedClock clock;
  struct Case {
    std::string line1;
    i16 comPort;
    bool localMode;
    std::string connectSpeed;
    HostLine hostLine;
    int socket;
  };
  // The port line must match exactly. COM1 without its colon, lower case, and ports beyond 4 all
  // fall back to a local caller with port 0 and speed LOCAL. After SOCKET only digits that fit an
  // int are accepted, so an empty number, -1, 9x and 99999999999 are local too. STDIO and a valid
  // socket also have port 0 but stay remote and keep 2400, so port 0 alone does not mean local.
  const Case cases[] = {
      {"COM1:", 1, false, "2400", HostLine::Serial, -1},
      {"COM4:", 4, false, "2400", HostLine::Serial, -1},
      {"COM0:", 0, true, "LOCAL", HostLine::Serial, -1},
      {"COM1", 0, true, "LOCAL", HostLine::Serial, -1},
      {"COM5:", 0, true, "LOCAL", HostLine::Serial, -1},
      {"COM0:STDIO", 0, false, "2400", HostLine::Stdio, -1},
      {"COM0:SOCKET7", 0, false, "2400", HostLine::Socket, 7},
      {"COM0:SOCKET123", 0, false, "2400", HostLine::Socket, 123},
      {"COM0:SOCKET", 0, true, "LOCAL", HostLine::Serial, -1},
      {"COM0:SOCKET-1", 0, true, "LOCAL", HostLine::Serial, -1},
      {"COM0:SOCKET9x", 0, true, "LOCAL", HostLine::Serial, -1},
      {"COM0:SOCKET99999999999", 0, true, "LOCAL", HostLine::Serial, -1},
      {"com0:stdio", 0, true, "LOCAL", HostLine::Serial, -1},
  };
  for (const auto& c : cases) {
    CallerRecord r;
    parseDropText(kDropDoorSys, r, test::withLines(fixture("door52.sys"), {{1, c.line1}}), clock);
    EXPECT_EQ(r.comPort, c.comPort) << c.line1;
    EXPECT_EQ(r.localMode, c.localMode) << c.line1;
    EXPECT_EQ(r.connectSpeed, c.connectSpeed) << c.line1;
    // The speed as read is kept even when connectSpeed becomes LOCAL, because the two fields are
    // separate.
    EXPECT_EQ(r.doorSysSpeedText, "2400") << c.line1;
    EXPECT_EQ(r.hostLine, c.hostLine) << c.line1;
    EXPECT_EQ(r.socketDescriptor, c.socket) << c.line1;
    // The port line goes back unchanged even when it was not understood and the caller was treated
    // as local.
    EXPECT_EQ(test::linesOf(formatDropText(kDropDoorSys, r))[0], c.line1) << c.line1;
  }
}

TEST(DoorSys, LineConventions) {
  FixedClock clock;
  // These getters turn a field into text, so that numbers, flags and strings can share one table
  // of string comparisons.
  auto graphics = [](const CallerRecord& r) { return test::asText(r.colorGraphics); };
  auto timesOn = [](const CallerRecord& r) { return test::asText(r.timesOn); };
  auto lastDate = [](const CallerRecord& r) { return r.lastDateOn; };
  auto recordNumber = [](const CallerRecord& r) { return test::asText(r.userRecordNumber); };
  // A row gives the line number, the text put on it, the getter, the field value expected and the
  // line expected on writing. Toggles need a capital: "y" reads as false and goes back as "N". A
  // number stops at the first character that is not part of it, so 1E9 reads as 1, while 40000
  // does not fit the record number and reads as 0, yet both go back as they came. The row for
  // 59.5, rounded up to 60, expects no written text, because that line is written from
  // minutesLeftNow.
  test::expectLineCases(
      kDropDoorSys, "door52.sys",
      {
          // GR with blanks around it is ANSI graphics; NG and 7E are not.
          {20, "  GR  ", graphics, "true", "GR"},
          {20, "NG", graphics, "false", "NG"},
          {20, "7E", graphics, "false", "7E"},
          // A number with a leading blank and zero goes back plain.
          {16, " 010", timesOn, "10", "10"},
          {16, "ABC", timesOn, "0", "0"},
          {6, "y", [](const CallerRecord& r) { return test::asText(r.screenDisplay); }, "false",
           "N"},
          {38, "N", [](const CallerRecord& r) { return test::asText(r.errorCorrected); }, "false",
           "N"},
          {18, "  0123 ", [](const CallerRecord& r) { return r.secondsLeftText; }, "0123", "0123"},
          {24, "  7", [](const CallerRecord& r) { return r.currentConference; }, "7", "7"},
          // The last call's date takes its dashes only when it is one, MM/DD/YY.
          {17, "12/31/94", lastDate, "12-31-94", "12-31-94"},
          {17, "Never.", lastDate, "Never.", "Never."},
          {17, "1/2/94", lastDate, "1/2/94", "1/2/94"},
          {17, "12/31/1994", lastDate, "12/31/1994", "12/31/1994"},
          {17, "AB/CD/EF", lastDate, "AB/CD/EF", "AB/CD/EF"},
          {17, "", lastDate, "", ""},
          // Numbers the door does not use go back as they came, whatever they hold.
          {26, "40000", recordNumber, "0", "40000"},
          {26, "007", recordNumber, "7", "007"},
          {3, "99999", [](const CallerRecord& r) { return test::asText(r.parityBits); }, "0",
           "99999"},
          {52, "-40000", [](const CallerRecord& r) { return test::asText(r.messagesLeft); }, "0",
           "-40000"},
          {49, "1E9", [](const CallerRecord& r) { return test::asText(r.downloadKTotal); }, "1",
           "1E9"},
          {44, "9:05", [](const CallerRecord& r) { return test::asText(r.logonMinute); }, "545",
           "9:05"},
          // No logon time: the door's start counts as the logon.
          {44, "",
           [](const CallerRecord& r) {
             // Joins the text and the minute so that one row checks both: the clock's 10:10 must
             // also give 10 * 60 + 10 = 610.
             return r.logonTimeText + "/" + test::asText(r.logonMinute);
           },
           "10:10/610", "10:10"},
          {19, "59.5", [](const CallerRecord& r) { return test::asText(r.minutesLeft); }, "60", {}},
      });
}

// A number the door uses (the node, the level, the times on, the time left, the uploads and
// downloads) that its field cannot hold is refused, naming the line; it is never cut to fit.
TEST(DoorSys, NumbersTheDoorUsesBeyondTheirFieldAreRefused) {
  FixedClock clock;
  struct Case {
    int line;
    std::string text;
    std::string reason;
  };
  // The node, times on and time left are 16-bit fields, while the level and the transfer counts
  // are 32-bit. 32768 and 2147483648 are each one above the largest value, so they would wrap to a
  // negative number if they were cut to the field. The message must repeat the text from the file
  // and give the line number counted from 1.
  const Case cases[] = {
      {4, "99999", "line 4: 99999 is out of the range -32768 to 32767"},
      {4, "-40000", "line 4: -40000 is out of the range -32768 to 32767"},
      {19, "99999", "line 19: 99999 is out of the range -32768 to 32767"},
      {16, "32768", "line 16: 32768 is out of the range -32768 to 32767"},
      {15, "99999999999", "line 15: 99999999999 is out of the range -2147483648 to 2147483647"},
      {28, "2147483648", "line 28: 2147483648 is out of the range -2147483648 to 2147483647"},
  };
  for (const auto& c : cases) {
    CallerRecord r;
    try {
      parseDropText(kDropDoorSys, r, test::withLines(fixture("door52.sys"), {{c.line, c.text}}),
                    clock);
      // Without this, a parse that accepted the number would pass the test, since the checks in
      // the catch block would not run.
      ADD_FAILURE() << "line " << c.line << " " << c.text << " was taken";
    } catch (const DropFileRefusal& refusal) {
      EXPECT_EQ(refusal.code, kErrOverflow);
      EXPECT_EQ(refusal.reason, c.reason);
    }
  }
  // The edges of the fields are taken.
  CallerRecord r = test::parsedBy(
      kDropDoorSys, test::withLines(fixture("door52.sys"), {{19, "32767"}, {16, "-32768"}}));
  // Both limits belong to the range: 32767 and -32768 are stored as they are.
  EXPECT_EQ(r.minutesLeft, 32767);
  EXPECT_EQ(r.timesOn, -32768);
}

TEST(DoorSys, LfLinesReadAlikeAndAreWrittenWithCrLf) {
  FixedClock clock;
  std::string crlfText = fixture("door52.sys");
  std::string lfText;
  // Dropping each CR from the sample leaves the same lines ended by LF alone.
  for (char c : crlfText) {
    if (c != '\r') lfText += c;
  }
  CallerRecord a = readFixture("door52.sys");
  CallerRecord b;
  parseDropText(kDropDoorSys, b, lfText, clock);
  b.minutesLeftNow = b.minutesLeft;
  EXPECT_EQ(formatDropText(kDropDoorSys, b), test::withLines(crlfText, {{17, "12-31-94"}}));
  a.minutesLeftNow = a.minutesLeft;
  // Both records must give identical text, so nothing about the LF line ends may carry over into
  // the output.
  EXPECT_EQ(formatDropText(kDropDoorSys, a), formatDropText(kDropDoorSys, b));
}

// A host that ends its lines with a lone CR gets its lines back so.
TEST(DoorSys, CrLinesReadAsLinesAndAreWrittenWithCr) {
  // If a lone CR did not end a line, the whole file would be read as one line; the count of 52
  // rules that out.
  CallerRecord r = test::parsedBy(kDropDoorSys, test::crOnly(fixture("door52.sys")));
  EXPECT_EQ(r.linesRead, 52);
  EXPECT_EQ(r.userName, "JOHN SMITH");
  EXPECT_EQ(r.nodeNumber, 3);
  r.minutesLeftNow = r.minutesLeft;
  // The expected text is edited first and converted to CR afterwards, so the edited date line gets
  // the same ending as the others.
  EXPECT_EQ(formatDropText(kDropDoorSys, r),
            test::crOnly(test::withLines(fixture("door52.sys"), {{17, "12-31-94"}})));
}

// Lines that are not there read as empty text or 0, and no error is raised. linesRead still tells
// how many really came, here 2.
TEST(DoorSys, ShortFileLeavesTheRestEmpty) {
  FixedClock clock;
  CallerRecord r;
  parseDropText(kDropDoorSys, r, "COM1:\r\n9600\r\n", clock);
  EXPECT_EQ(r.linesRead, 2);
  EXPECT_EQ(r.comPort, 1);
  EXPECT_EQ(r.userName, "");
  EXPECT_EQ(r.securityLevel, 0);
  EXPECT_EQ(r.lastDateOn, "");
  // The missing lines are filled up to 32. It stops there because the directory paths are empty.
  EXPECT_EQ(test::linesOf(formatDropText(kDropDoorSys, r)).size(), 32u);
}

// On a file system that tells case apart, the file must be found through a path in the wrong case
// and written back to the same file rather than to a new one.
TEST(DoorSys, FoundAndWrittenBackUnderItsOwnName) {
  FixedClock clock;
  TempDir dir;
  std::filesystem::create_directories(dir.path() + "/Node1");
  dir.write("Node1/Door.Sys", fixture("door52.sys"));
  CallerRecord r;
  r.dropFilePath = test::asText(dir.path()) + "/NODE1/DOOR.SYS";
  // The whole path is put in upper case, including the temporary directory, so the search has to
  // ignore case in each part of it. The cast to unsigned char is needed because std::toupper is
  // undefined for negative char values other than EOF.
  for (char& c : r.dropFilePath) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A failed read ends the test here, since the checks below need a filled record.
  ASSERT_TRUE(readDropFile(r, {clock}));
  EXPECT_EQ(r.dropFileKind, kDropDoorSys);
  EXPECT_EQ(r.userName, "JOHN SMITH");
  test::visit(r);
  ASSERT_TRUE(writeDropFile(r, clock));
  EXPECT_EQ(dir.read("Node1/Door.Sys"),
            test::withLines(fixture("door52.sys"),
                            {{7, "Y"}, {8, "N"}, {15, "20"}, {17, "12-31-94"}, {19, "45"}}));
  // One entry in the directory means that writing left neither a second file under the upper case
  // name nor a temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() + "/Node1"),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace qz
