/*
 * Checks reading a USERINFO.DAT drop file together with the DOOR.SYS beside it, and writing it
 * back. Both go into one CallerRecord, DOOR.SYS first, so USERINFO.DAT wins wherever both give a
 * value. Two tests work on files in a temporary directory; the others parse and format text in
 * memory.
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

// USERINFO.DAT with the DOOR.SYS beside it, as a host leaves them.
struct UserinfoVisit {
  FixedClock clock;
  TempDir dir;
  CallerRecord r;

  UserinfoVisit() {
    dir.write("door.sys", test::withLines(fixture("door52.sys"), {{38, "N"}}));
    dir.write("userinfo.dat", fixture("userinfo.dat"));
    r.dropFilePath = "USERINFO.DAT";
  }
};

TEST(UserinfoDat, ReadAfterTheDoorSysBesideIt) {
  test::FixedClock clock;
  UserinfoVisit v;
  ASSERT_TRUE(readDropFile(v.r, {clock}));
  EXPECT_EQ(v.r.dropFilePath, "USERINFO.DAT");
  // logonMinute counts from midnight: 10:20 is 10 * 60 + 20 = 620.
  test::expectFields(v.r, {
                              QZ_FIELD(dropFileKind, kDropUserinfoDat),
                              // Given by USERINFO.DAT, replacing DOOR.SYS's values.
                              QZ_FIELD(userName, "JOHN SMITH"),
                              QZ_FIELD(connectSpeed, "14400"),
                              QZ_FIELD(ansiNgText, "ANSI-NG"),
                              QZ_FIELD(errorCorrected, true),
                              QZ_FIELD(logonTimeText, "10:20"),
                              QZ_FIELD(logonMinute, 620),
                              QZ_FIELD(minutesLeft, 45),
                              QZ_FIELD(aliasName, "JOHNNY"),
                              QZ_FIELD(lastNewFilesScanDate, "12/30/94"),
                              // Given by DOOR.SYS alone.
                              QZ_FIELD(comPort, 2),
                              QZ_FIELD(securityLevel, 30),
                              QZ_FIELD(city, "SPRINGFIELD, IL"),
                              QZ_FIELD(nodeNumber, 3),
                              QZ_FIELD(linesRead, 19),
                          });
}

TEST(UserinfoDat, OnlyUserinfoIsWrittenBack) {
  test::FixedClock clock;
  UserinfoVisit v;
  ASSERT_TRUE(readDropFile(v.r, {clock}));
  test::visit(v.r);
  v.r.errorCorrected = false;
  ASSERT_TRUE(writeDropFile(v.r, clock));
  EXPECT_EQ(v.dir.read("userinfo.dat"),
            test::withLines(fixture("userinfo.dat"), {{5, "N"}, {8, "45"}}));
  EXPECT_EQ(v.dir.read("door.sys"), test::withLines(fixture("door52.sys"), {{38, "N"}}));
}

TEST(UserinfoDat, MissingLinesReplaceDoorSysValues) {
  FixedClock clock;
  CallerRecord r;
  parseDropText(kDropDoorSys, r, fixture("door52.sys"), clock);
  // One line instead of 19: the missing ones count as empty, 0 or false and still overwrite what
  // DOOR.SYS put in the same record.
  parseDropText(kDropUserinfoDat, r, "JOHN SMITH\r\n", clock);
  EXPECT_EQ(r.connectSpeed, "");
  EXPECT_EQ(r.minutesLeft, 0);
  EXPECT_EQ(r.aliasName, "");
  EXPECT_FALSE(r.errorCorrected);
  EXPECT_EQ(test::linesOf(formatDropText(kDropUserinfoDat, r)).size(), 19u);
}

// Lines 10, 11, 13, 17 and 18 hold numbers the door does not use: they go back as they came,
// whatever they hold.
TEST(UserinfoDat, CarriedNumbersComeBackAsTheyWereRead) {
  FixedClock clock;
  CallerRecord r;
  parseDropText(kDropUserinfoDat, r,
                test::withLines(fixture("userinfo.dat"),
                                {{10, " 016"}, {11, "99999"}, {17, "x"}, {18, "99999999999"}}),
                clock);
  std::vector<std::string> out = test::linesOf(formatDropText(kDropUserinfoDat, r));
  EXPECT_EQ(out[9], "016");
  EXPECT_EQ(out[10], "99999");
  EXPECT_EQ(out[16], "x");
  EXPECT_EQ(out[17], "99999999999");
}

}  // namespace
}  // namespace qz
