/*
 * Takes the single line of GTUSER.BBS apart at its blanks and checks the fields it gives: level,
 * name, speeds, graphics, date and time left. The tests change the fixture's line or build one of
 * their own, and pass it through parsed(). The time left also depends on the clock, which parsedBy
 * fixes at 10:10. A line with too few parts must end in a RuntimeError.
 */
#include "dropfile/drop_formats.h"

#include <gtest/gtest.h>

#include "dropfile_fixture.h"
#include "system/runtime_error.h"

namespace qz {
namespace {

using test::FixedClock;
using test::fixture;

CallerRecord parsed(const std::string& bytes) {
  return test::parsedBy(kDropGtuserBbs, bytes, "GTUSER.BBS");
}

TEST(GtuserBbs, LineGivesEveryPart) {
  FixedClock clock;
  CallerRecord r = parsed(fixture("gtuser.bbs"));
  test::expectFields(r, {
                            QZ_FIELD(securityLevel, 52),
                            QZ_FIELD(firstName, "JOHN"),
                            QZ_FIELD(lastName, "SMITH JR"),
                            QZ_FIELD(userName, "JOHN SMITH JR"),
                            QZ_FIELD(portSpeed, "2400"),
                            QZ_FIELD(connectSpeed, "14400"),
                            QZ_FIELD(colorGraphics, true),
                            QZ_FIELD(lastDateOn, "12-31-94"),
                            QZ_FIELD(logonTimeText, "10:00"),
                            QZ_FIELD(logonMinute, 600),
                            // The smaller limit, 45, less the 10 minutes since logon.
                            QZ_FIELD(minutesLeft, 35),
                            QZ_FIELD(screenDisplay, true),
                        });
}

TEST(GtuserBbs, LevelLetters) {
  FixedClock clock;
  struct Case {
    char first;
    i32 level;
  };
  // The level falls by one along 0-9, A-Z, a-z: '0' is 62, 'A' is 52, 'a' is 26 and 'z' is 1. Any
  // other character gives 63, including '\xe9', which is negative where char is signed.
  const Case cases[] = {{'0', 62}, {'5', 57}, {'9', 53}, {'A', 52},   {'Z', 27},
                        {'a', 26}, {'z', 1},  {'#', 63}, {'\xe9', 63}};
  std::string line = fixture("gtuser.bbs");
  for (const auto& c : cases) {
    line[0] = c.first;
    EXPECT_EQ(parsed(line).securityLevel, c.level) << c.first;
  }
}

TEST(GtuserBbs, SpeedPart) {
  FixedClock clock;
  struct Case {
    std::string part;
    std::string port;
    std::string connect;
  };
  // Without a comma the whole part is the connect speed and the port speed stays empty; with one,
  // the port speed comes first.
  const Case cases[] = {
      {"2400", "", "2400"},
      {"38400,14400", "38400", "14400"},
      {"LOCAL", "", "LOCAL"},
      {"0,LOCAL", "0", "LOCAL"},
  };
  for (const auto& c : cases) {
    CallerRecord r = parsed("A JOHN SMITH X " + c.part + " ANSI 12-31-94 60 45 10:00");
    EXPECT_EQ(r.portSpeed, c.port) << c.part;
    EXPECT_EQ(r.connectSpeed, c.connect) << c.part;
  }
}

TEST(GtuserBbs, TimeLeftFromTheSmallerLimit) {
  FixedClock clock;
  struct Case {
    std::string limits;
    std::string logon;
    i16 left;
  };
  // The order of the two limits does not matter. For a logon at 23:00 the plain difference is 610
  // - 1380 = -770 minutes; a day of 1440 added makes it 670.
  const Case cases[] = {
      {"60 45", "10:00", 35},
      {"45 60", "10:00", 35},
      {"60 90", "10:10", 60},
      // Logged on before midnight, now 10:10: 11 hours 10 minutes ago.
      {"999 999", "23:00", 999 - 670},
  };
  for (const auto& c : cases) {
    CallerRecord r = parsed("A JOHN SMITH X 2400 ANSI 12-31-94 " + c.limits + " " + c.logon);
    EXPECT_EQ(r.minutesLeft, c.left) << c.limits << " " << c.logon;
  }
}

TEST(GtuserBbs, TooFewBlanksIsACleanError) {
  FixedClock clock;
  // A full line has nine blanks. The third line and the one of blanks alone have eight, just one
  // short.
  const std::string lines[] = {
      "",
      "A",
      "A JOHN SMITH X 2400 ANSI 12-31-94 60 10:00",
      "A JOHN SMITH X 2400 ANSI 12-31-94 ",
      "A JOHN SMITH X 2400 ANSI 1",
      "        ",
  };
  for (const auto& line : lines) {
    try {
      parsed(line);
      // Reached only when parsed() returns normally; the failure is noted and the other lines are
      // still tried.
      ADD_FAILURE() << "no error for [" << line << "]";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code, kErrIllegalFunctionCall) << line;
      // The expected location comes from the format table, so the error must name this format's
      // own entry.
      EXPECT_EQ(e.location, dropFormatOfKind(kDropGtuserBbs)->location) << line;
    }
  }
}

}  // namespace
}  // namespace qz
