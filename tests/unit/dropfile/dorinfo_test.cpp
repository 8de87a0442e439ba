/*
 * Turns the text of a DORINFO drop file into a CallerRecord, and the record back into lines, and
 * checks both ways. Nearly every test starts from the dorinfo1.def fixture, swaps a line with
 * withLines where needed, and compares record fields or the lines that formatDropText gives. The
 * node number depends on the path and not on the text, so the path is an input of its own here.
 */
#include "dropfile/drop_formats.h"

#include <gtest/gtest.h>

#include "dropfile_fixture.h"

namespace qz {
namespace {

using test::FixedClock;
using test::fixture;

// The default path ends in DORINFO1.DEF, so a test that names no path gets node 1.
CallerRecord parsed(const std::string& bytes, const std::string& path = "D:\\PCB\\DORINFO1.DEF") {
  return test::parsedBy(kDropDorinfoDef, bytes, path);
}

TEST(DorinfoDef, FullFileGivesEveryField) {
  FixedClock clock;
  CallerRecord r = parsed(fixture("dorinfo1.def"));
  // logonMinute counts from midnight: 10:10 is 10 * 60 + 10 = 610, the time at which FixedClock
  // stands.
  test::expectFields(r, {
                            QZ_FIELD(comPortText, "COM2"),
                            QZ_FIELD(comPort, 2),
                            QZ_FIELD(localMode, false),
                            QZ_FIELD(connectSpeed, "2400"),
                            QZ_FIELD(portSpeed, "2400"),
                            QZ_FIELD(recordLockingText, "0"),
                            QZ_FIELD(firstName, "JOHN"),
                            QZ_FIELD(lastName, "SMITH"),
                            // No full name in the format: it is made of the two parts.
                            QZ_FIELD(userName, "JOHN SMITH"),
                            QZ_FIELD(city, "SPRINGFIELD, IL"),
                            QZ_FIELD(graphicsModeText, "1"),
                            QZ_FIELD(colorGraphics, true),
                            QZ_FIELD(securityLevel, 30),
                            QZ_FIELD(minutesLeft, 60),
                            QZ_FIELD(nodeNumber, 1),
                            QZ_FIELD(screenDisplay, true),
                            QZ_FIELD(logonTimeText, "10:10"),
                            QZ_FIELD(logonMinute, 610),
                            QZ_FIELD(timesOn, 1),
                            QZ_FIELD(lastDateOn, "01-01-80"),
                            QZ_FIELD(linesRead, 13),
                        });
}

// Lines 11 and 12 carry a sign blank; everything else goes back as it came.
TEST(DorinfoDef, WrittenBackAfterAVisit) {
  FixedClock clock;
  CallerRecord r = parsed(fixture("dorinfo1.def"));
  test::visit(r);
  EXPECT_EQ(formatDropText(kDropDorinfoDef, r),
            test::withLines(fixture("dorinfo1.def"), {{11, " 20"}, {12, " 45"}}));
  r.securityLevel = -3;
  EXPECT_EQ(test::linesOf(formatDropText(kDropDorinfoDef, r))[10], "-3");
}

TEST(DorinfoDef, NodeDigitFromTheName) {
  FixedClock clock;
  struct Case {
    std::string path;
    i16 node;
  };
  // Only a digit from 1 to 9 right before ".DEF" names the node; the 7 in "/BBS/NODE7/" does not
  // count. No digit, a 0, a letter or a path too short to hold one gives node 1.
  const Case cases[] = {
      {"D:\\PCB\\DORINFO1.DEF", 1}, {"/BBS/NODE7/DORINFO2.DEF", 2},
      {"DORINFO9.DEF", 9},          {"D:\\RA\\DORINFO.DEF", 1},
      {"DORINFO.DEF", 1},           {"DORINFO0.DEF", 1},
      {"DORINFOA.DEF", 1},          {"X", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parsed(fixture("dorinfo1.def"), c.path).nodeNumber, c.node) << c.path;
}

TEST(DorinfoDef, PortLine) {
  FixedClock clock;
  struct Case {
    std::string line4;
    i16 comPort;
    bool localMode;
    std::string speed;
    std::string writtenBack;
  };
  const Case cases[] = {
      {"COM0", 1, true, "LOCAL", "COM0"}, {"COM2", 2, false, "2400", "COM2"},
      {"COM4", 4, false, "2400", "COM4"}, {"COM9", 1, false, "2400", "COM9"},
      {"", 1, false, "2400", ""},
  };
  for (const auto& c : cases) {
    CallerRecord r = parsed(test::withLines(fixture("dorinfo1.def"), {{4, c.line4}}));
    EXPECT_EQ(r.comPort, c.comPort) << c.line4;
    EXPECT_EQ(r.localMode, c.localMode) << c.line4;
    EXPECT_EQ(r.connectSpeed, c.speed) << c.line4;
    EXPECT_EQ(test::linesOf(formatDropText(kDropDorinfoDef, r))[3], c.writtenBack) << c.line4;
  }
}

TEST(DorinfoDef, LineEdgeCases) {
  FixedClock clock;
  // A speed line without a blank leaves the speed empty.
  EXPECT_EQ(parsed(test::withLines(fixture("dorinfo1.def"), {{5, "2400"}})).connectSpeed, "");
  // Blanks before the digit must not turn the flag on.
  EXPECT_EQ(parsed(test::withLines(fixture("dorinfo1.def"), {{10, "  0"}})).colorGraphics, 0);
  // An empty line 13 is not written.
  CallerRecord r = parsed(test::withLines(fixture("dorinfo1.def"), {{13, ""}}));
  r.minutesLeftNow = 60;
  EXPECT_EQ(test::linesOf(formatDropText(kDropDorinfoDef, r)).size(), 12u);
  // A name the host did give is kept.
  CallerRecord named;
  // The name is set before the parse, so this test calls parseDropText itself; parsed() would
  // start from an empty record.
  named.userName = "J SMITH";
  parseDropText(kDropDorinfoDef, named, fixture("dorinfo1.def"), clock);
  EXPECT_EQ(named.userName, "J SMITH");
  // With no last name the full name is "JOHN" alone, without a trailing blank.
  EXPECT_EQ(parsed(test::withLines(fixture("dorinfo1.def"), {{8, ""}})).userName, "JOHN");
}

}  // namespace
}  // namespace qz
