#include "dropfile/drop_formats.h"

#include <gtest/gtest.h>

#include "dropfile_fixture.h"

namespace qz {
namespace {

using test::FixedClock;
using test::fixture;

// Puts in a sysop name before parsing, as a record set up from configuration would have. A test
// that finds another name then knows it came from the file.
CallerRecord parsed(const std::string& bytes) {
  test::FixedClock clock;
  CallerRecord r;
  r.sysopName = "FROM CONFIG";
  parseDropText(kDropTribbsSys, r, bytes, clock);
  return r;
}

TEST(TribbsSys, FullFileGivesEveryField) {
  FixedClock clock;
  CallerRecord r = parsed(fixture("tribbs.sys"));
  // The logon time is the fixed clock's, 10:10 or minute 610. The sysop name from the file has
  // replaced the one set before parsing.
  test::expectFields(r, {
                            QZ_FIELD(userRecordNumber, 42),
                            QZ_FIELD(userName, "JOHN SMITH"),
                            QZ_FIELD(firstName, "JOHN"),
                            QZ_FIELD(password, "SECRET"),
                            QZ_FIELD(securityLevel, 30),
                            QZ_FIELD(expertMode, "Y"),
                            QZ_FIELD(ansiTerminal, true),
                            QZ_FIELD(minutesLeft, 60),
                            QZ_FIELD(homePhone, "217-555-1212"),
                            // Not stripped: TRIBBS.SYS lines are taken as they stand.
                            QZ_FIELD(city, "SPRINGFIELD, IL "),
                            QZ_FIELD(birthDate, "01/15/60"),
                            QZ_FIELD(nodeNumber, 3),
                            QZ_FIELD(comPort, 2),
                            QZ_FIELD(connectSpeed, "2400"),
                            QZ_FIELD(portSpeed, "19200"),
                            QZ_FIELD(errorCorrected, true),
                            QZ_FIELD(sysopName, "JANE SYSOP"),
                            QZ_FIELD(screenDisplay, true),
                            QZ_FIELD(logonTimeText, "10:10"),
                            QZ_FIELD(logonMinute, 610),
                            QZ_FIELD(timesOn, 1),
                            QZ_FIELD(lastDateOn, "01-01-80"),
                            QZ_FIELD(linesRead, 18),
                        });
}

TEST(TribbsSys, WrittenBackAfterAVisit) {
  FixedClock clock;
  CallerRecord r = parsed(fixture("tribbs.sys"));
  test::visit(r);
  EXPECT_EQ(formatDropText(kDropTribbsSys, r),
            test::withLines(fixture("tribbs.sys"), {{4, "20"}, {7, "45"}}));
}

TEST(TribbsSys, LineEdgeCases) {
  FixedClock clock;
  // Speeds of "0" are a local caller, and go back as "0".
  CallerRecord local = parsed(test::withLines(fixture("tribbs.sys"), {{13, "0"}, {14, "0"}}));
  EXPECT_EQ(local.connectSpeed, "LOCAL");
  EXPECT_EQ(local.portSpeed, "LOCAL");
  std::vector<std::string> out = test::linesOf(formatDropText(kDropTribbsSys, local));
  EXPECT_EQ(out[12], "0");
  EXPECT_EQ(out[13], "0");
  CallerRecord locked = parsed(test::withLines(fixture("tribbs.sys"), {{14, "0"}}));
  // A port speed of "0" beside a real connect speed does not mean a local caller: the port takes
  // over the 2400. It becomes LOCAL only above, where the connect speed is "0" too.
  EXPECT_EQ(locked.portSpeed, "2400");
  // Line 6 goes back as Y after the game sets ANSI on, whatever it was.
  CallerRecord plain = parsed(test::withLines(fixture("tribbs.sys"), {{6, " N "}, {16, " Y "}}));
  // Blanks around a flag are ignored, so " N " is a no and " Y " a yes.
  EXPECT_FALSE(plain.ansiTerminal);
  EXPECT_TRUE(plain.errorCorrected);
  test::visit(plain);
  EXPECT_EQ(test::linesOf(formatDropText(kDropTribbsSys, plain))[5], "Y");
  // The first name is what stands before a blank in the full name. "CHER" has none, so it stays
  // empty and does not repeat the whole name.
  EXPECT_EQ(parsed(test::withLines(fixture("tribbs.sys"), {{2, "CHER"}})).firstName, "");
  // Blanks around the sysop's name are dropped, although those of the city are kept.
  EXPECT_EQ(parsed(test::withLines(fixture("tribbs.sys"), {{5, "  N "}, {18, " JANE "}})).sysopName,
            "JANE");
}

}  // namespace
}  // namespace qz
