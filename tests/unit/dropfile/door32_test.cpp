/*
 * Checks how DOOR32.SYS text is read into a CallerRecord, with no writing back. Whole sample files
 * cover the comm types and the shorter layouts, and edits to the telnet sample cover odd values on
 * single lines. The comm type and the descriptor together decide which kind of host line the
 * caller is on, and that in turn decides whether the visit is local.
 */
#include "dropfile/drop_formats.h"

#include <gtest/gtest.h>

#include "dropfile_fixture.h"

namespace qz {
namespace {

using test::FixedClock;
using test::fixture;

// Takes a file name below door32/, not the text; the edge case test therefore calls parsedBy
// itself with edited text.
CallerRecord parsed(const std::string& name) {
  return test::parsedBy(kDropDoor32Sys, fixture("door32/" + name));
}

// Several fields share one source: the speed fills both connectSpeed and portSpeed, and the
// emulation sets both ansiTerminal and colorGraphics. The logon time is the fixed clock's 10:10,
// so logonMinute is 10 * 60 + 10 = 610.
TEST(Door32Sys, TelnetOnAnInheritedSocketGivesEveryField) {
  FixedClock clock;
  test::expectFields(parsed("telnet.sys"), {
                                               QZ_FIELD(hostLine == HostLine::Socket, true),
                                               QZ_FIELD(socketDescriptor, 7),
                                               QZ_FIELD(comPort, 0),
                                               QZ_FIELD(localMode, false),
                                               QZ_FIELD(connectSpeed, "38400"),
                                               QZ_FIELD(portSpeed, "38400"),
                                               QZ_FIELD(userRecordNumber, 42),
                                               QZ_FIELD(userName, "John Doe"),
                                               QZ_FIELD(aliasName, "Johnny"),
                                               QZ_FIELD(securityLevel, 30),
                                               QZ_FIELD(minutesLeft, 60),
                                               QZ_FIELD(ansiTerminal, true),
                                               QZ_FIELD(colorGraphics, true),
                                               QZ_FIELD(nodeNumber, 3),
                                               QZ_FIELD(screenDisplay, true),
                                               QZ_FIELD(logonTimeText, "10:10"),
                                               QZ_FIELD(logonMinute, 610),
                                               QZ_FIELD(linesRead, 11),
                                           });
}

// Each comm type and the short forms hosts write.
TEST(Door32Sys, CommTypesAndShortForms) {
  struct Case {
    std::string file;
    HostLine hostLine;
    int descriptor;
    i16 comPort;
    std::string connectSpeed;
    std::string userName;
    bool ansi;
    i16 node;
    int lines;
  };
  // A descriptor of -1 means that there is none. socketDescriptor also carries the handle of an
  // already open serial line, as serial.sys shows with 5 beside port 1. In the six-line file the
  // lines that never came leave ANSI off and the node at 1.
  const Case cases[] = {
      {"telnet-stdio.sys", HostLine::Stdio, -1, 0, "115200", "John Doe", true, 3, 11},
      {"serial.sys", HostLine::SerialDescriptor, 5, 1, "19200", "John Doe", true, 3, 11},
      // A local caller: the start-up makes every LOCAL speed a local visit.
      {"local.sys", HostLine::Serial, -1, 0, "LOCAL", "Sam Sysop", true, 1, 11},
      // No real name: the handle is the name; ASCII emulation; no node line.
      {"short.sys", HostLine::Stdio, -1, 0, "57600", "Doe, John", false, 1, 10},
      {"lf-six-lines.sys", HostLine::Socket, 5, 0, "38400", "Jane Roe", false, 1, 6},
  };
  for (const auto& c : cases) {
    FixedClock clock;
    const CallerRecord r = parsed(c.file);
    EXPECT_EQ(r.hostLine, c.hostLine) << c.file;
    EXPECT_EQ(r.socketDescriptor, c.descriptor) << c.file;
    EXPECT_EQ(r.comPort, c.comPort) << c.file;
    EXPECT_EQ(r.connectSpeed, c.connectSpeed) << c.file;
    EXPECT_EQ(r.userName, c.userName) << c.file;
    EXPECT_EQ(r.ansiTerminal, c.ansi) << c.file;
    EXPECT_EQ(r.colorGraphics, c.ansi) << c.file;
    EXPECT_EQ(r.nodeNumber, c.node) << c.file;
    EXPECT_EQ(r.linesRead, c.lines) << c.file;
  }
}

TEST(Door32Sys, LineEdgeCases) {
  FixedClock clock;
  const std::string telnet = fixture("door32/telnet.sys");
  // Each call starts again from the unedited telnet text, so edits do not add up from one check to
  // the next.
  auto with = [&](int line, const std::string& text) {
    return test::parsedBy(kDropDoor32Sys, test::withLines(telnet, {{line, text}}));
  };
  // The telnet type with descriptor -1 has no socket to use, so it is read as standard input and
  // output.
  EXPECT_EQ(with(2, "-1").hostLine, HostLine::Stdio);
  EXPECT_EQ(with(2, " 12 ").socketDescriptor, 12);
  // A comm type the format does not know is no line at all: a local caller.
  EXPECT_EQ(with(1, "3").connectSpeed, "LOCAL");
  // A comm type that is not a number ends up the same way as an unknown number.
  EXPECT_TRUE(with(1, "telnet").localMode);
  EXPECT_FALSE(with(1, "2").localMode);
  // Any emulation from 1 to 4 counts as ANSI; only 0 among the values tried turns colour off.
  for (const char* emulation : {"1", "2", "3", "4"}) {
    EXPECT_TRUE(with(10, emulation).ansiTerminal) << emulation;
  }
  EXPECT_FALSE(with(10, "0").colorGraphics);
  // Node numbers start at 1, so zero and negative values are raised to 1.
  EXPECT_EQ(with(11, "0").nodeNumber, 1);
  EXPECT_EQ(with(11, "-4").nodeNumber, 1);
  // A name line of blanks counts as empty, and the handle takes its place.
  EXPECT_EQ(with(6, "  ").userName, "Johnny");
  EXPECT_EQ(with(9, "abc").minutesLeft, 0);
}

}  // namespace
}  // namespace qz
