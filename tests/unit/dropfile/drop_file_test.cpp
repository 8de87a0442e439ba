#include "dropfile/drop_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "dropfile/drop_file_io.h"
#include "dropfile/drop_formats.h"
#include "dropfile_fixture.h"

namespace qz {
namespace {

using test::FixedClock;
using test::fixture;
using test::TempDir;

TEST(DropFileKindFor, FirstMatchingTestWins) {
  struct Case {
    std::string path;
    DropFileKind kind;
  };
  const Case cases[] = {
      {"D:\\PCB\\PCBOARD.SYS", kDropPcboardSys},
      {"D:\\PCB\\USERS.SYS", kDropUsersSys},
      {"/BBS/NODE1/DOOR.SYS", kDropDoorSys},
      {"DOOR.SYS", kDropDoorSys},
      {"C:\\WILDCAT\\CALLINFO.BBS", kDropCallinfoBbs},
      {"CHAIN.TXT", kDropChainTxt},
      {"D:\\PCB\\DORINFO1.DEF", kDropDorinfoDef},
      {"D:\\RA\\DORINFO.DEF", kDropDorinfoDef},
      {"/BBS/DORINFOA.DEF", kDropDorinfoDef},
      {"/BBS/SFDOORS.DAT", kDropSfdoorsDat},
      {"D:\\WC\\USERINFO.DAT", kDropUserinfoDat},
      {"GTUSER.BBS", kDropGtuserBbs},
      {"/BBS/TRIBBS.SYS", kDropTribbsSys},
      {"/BBS/NODE1/DOOR32.SYS", kDropDoor32Sys},
      // The suffix tests compare exactly, on the upper-cased path.
      {"/BBS/door.sys", kDropNone},
      {"/BBS/DOOR.SYS.BAK", kDropNone},
      // "DORINFO" only counts within the last 12 characters.
      {"/DORINFO/NODE1/X.DEF", kDropNone},
      {"/BBS/QZLOTTO.CFG", kDropNone},
      {"", kDropNone},
  };
  for (const auto& c : cases) EXPECT_EQ(dropFileKindFor(c.path), c.kind) << c.path;
}

// The path tests run in the order of the kinds, each kind once; every format is either a text
// one or has steps of its own for both ways.
TEST(DropFormats, OneRowPerKindInKindOrder) {
  i16 kind = kDropNone;
  for (const auto& format : dropFormats()) {
    EXPECT_EQ(format.kind, ++kind);
    EXPECT_EQ(dropFormatOfKind(format.kind), &format);
    EXPECT_EQ(dropFormatNamedBy(format.fileName), &format) << format.fileName;
    EXPECT_NE(format.lines != nullptr, format.read != nullptr) << format.fileName;
    EXPECT_EQ(format.read != nullptr, format.write != nullptr) << format.fileName;
    EXPECT_TRUE(!format.writtenBack || format.lines != nullptr) << format.fileName;
  }
  EXPECT_EQ(kind, kDropDoor32Sys);
  EXPECT_EQ(dropFormatOfKind(kDropNone), nullptr);
}

TEST(DropText, OnlyForTheTextFormats) {
  test::FixedClock clock;
  CallerRecord r;
  EXPECT_THROW(parseDropText(kDropPcboardSys, r, "", clock), std::logic_error);
  EXPECT_THROW(formatDropText(kDropUsersSys, r), std::logic_error);
  EXPECT_THROW(parseDropText(kDropNone, r, "", clock), std::logic_error);
}

TEST(ReadDropFile, PathIsUpperCasedForTheChoiceOnly) {
  FixedClock clock;
  TempDir dir;
  dir.write("door.sys", fixture("door52.sys"));
  CallerRecord r;
  r.dropFilePath = "door.sys";
  ASSERT_TRUE(readDropFile(r, {clock}));
  EXPECT_EQ(r.dropFileKind, kDropDoorSys);
  EXPECT_EQ(r.dropFilePath, "door.sys");
}

TEST(ReadDropFile, NoFormatReadsNothing) {
  test::FixedClock clock;
  CallerRecord r;
  r.dropFilePath = "/BBS/QZLOTTO.CFG";
  EXPECT_FALSE(readDropFile(r, {clock}));
  EXPECT_EQ(r.dropFileKind, kDropNone);
}

TEST(ReadDropFile, UserinfoReadsTheDoorSysOfItsDirectory) {
  FixedClock clock;
  TempDir dir;
  std::filesystem::create_directories(dir.path() + "/wc");
  dir.write("wc/DOOR.SYS", fixture("door52.sys"));
  dir.write("wc/USERINFO.DAT", fixture("userinfo.dat"));
  dir.write("DOOR.SYS", "COM4:\r\n");  // not the one beside USERINFO.DAT
  CallerRecord r;
  r.dropFilePath = "WC/USERINFO.DAT";
  ASSERT_TRUE(readDropFile(r, {clock}));
  EXPECT_EQ(r.dropFileKind, kDropUserinfoDat);
  EXPECT_EQ(r.dropFilePath, "WC/USERINFO.DAT");
  EXPECT_EQ(r.comPort, 2);
  EXPECT_EQ(r.minutesLeft, 45);
}

TEST(WriteDropFile, KindsWithoutAWriter) {
  test::FixedClock clock;
  CallerRecord r;
  r.dropFileKind = kDropNone;
  EXPECT_FALSE(writeDropFile(r, clock));
  r.dropFileKind = 12;
  EXPECT_FALSE(writeDropFile(r, clock));
}

// CHAIN.TXT, GTUSER.BBS and DOOR32.SYS are only read: the exit leaves them as the host wrote
// them.
TEST(WriteDropFile, ReadOnlyFormatsAreLeftAlone) {
  struct Case {
    std::string onDisk;
    std::string path;
    std::string fixture;
    DropFileKind kind;
  };
  const Case cases[] = {{"chain.txt", "CHAIN.TXT", "chain.txt", kDropChainTxt},
                        {"GTUser.bbs", "GTUSER.BBS", "gtuser.bbs", kDropGtuserBbs},
                        {"door32.sys", "DOOR32.SYS", "door32/telnet.sys", kDropDoor32Sys}};
  for (const auto& c : cases) {
    FixedClock clock;
    TempDir dir;
    dir.write(c.onDisk, fixture(c.fixture));
    CallerRecord r;
    r.dropFilePath = c.path;
    r.nodeNumber = 1;  // GTUSER.BBS names no node: start-up has taken it from qzlotto.cfg
    ASSERT_TRUE(readDropFile(r, {clock}));
    EXPECT_EQ(r.dropFileKind, c.kind);
    test::visit(r);
    EXPECT_TRUE(writeDropFile(r, clock));
    EXPECT_EQ(dir.read(c.onDisk), fixture(c.fixture));
  }
}

TEST(WriteDropFile, BackUnderTheNameItWasReadBy) {
  FixedClock clock;
  TempDir dir;
  dir.write("Door.Sys", fixture("door32.sys"));
  CallerRecord caller;
  caller.dropFilePath = "DOOR.SYS";
  ASSERT_TRUE(readDropFile(caller, {clock}));
  EXPECT_EQ(caller.userName, "JOHN SMITH");
  caller.minutesLeftNow = 12;
  ASSERT_TRUE(writeDropFile(caller, clock));
  EXPECT_EQ(dir.read("Door.Sys"),
            test::withLines(fixture("door32.sys"), {{17, "12-31-94"}, {19, "12"}}));
}

// The host's file is written where it is: through the link the host set up for the node, into
// the same file (other links to it see the new text), its owner and mode as they were, cut to
// the new length; nothing is made beside it.
// A write-back that grows the file and finds no room (a file size limit here, a full disk in
// practice) fails before it changes a byte: the host's file is never left torn.
TEST(WriteDropFile, NoRoomToGrowLeavesTheFileAsItWas) {
  TempDir dir;
  const std::string original(100, 'o');
  dir.write("DOOR.SYS", original);
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{150, 150};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      dropfile::rewriteDropFile(dir.file("DOOR.SYS"), std::string(200, 'n'), 30);
    } catch (const RuntimeError&) {
      ::_exit(0);
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the write-back reported no failure";
  EXPECT_EQ(dir.read("DOOR.SYS"), original);
}

TEST(WriteDropFile, InPlaceThroughTheLinkKeepingOwnerModeAndLinks) {
  FixedClock clock;
  TempDir dir;
  std::filesystem::create_directories(dir.file("host"));
  // Longer than what goes back, so that the old end must be cut away.
  const std::string original = test::withLines(fixture("door52.sys"), {{50, "A REGULAR    "}});
  dir.write("host/node1.sys", original);
  ASSERT_EQ(::chmod(dir.file("host/node1.sys").c_str(), 0640), 0);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(dir.file("host/node1.sys").c_str(), 1234, 5678), 0);
  }
  std::filesystem::create_hard_link(dir.file("host/node1.sys"), dir.file("host/kept.sys"));
  std::filesystem::create_symlink("host/node1.sys", dir.file("DOOR.SYS"));
  struct stat before {};
  ASSERT_EQ(::stat(dir.file("host/node1.sys").c_str(), &before), 0);

  CallerRecord r;
  r.dropFilePath = "DOOR.SYS";
  ASSERT_TRUE(readDropFile(r, {clock}));
  test::visit(r);
  ASSERT_TRUE(writeDropFile(r, clock));

  const std::string expected = test::withLines(
      fixture("door52.sys"), {{7, "Y"}, {8, "N"}, {15, "20"}, {17, "12-31-94"}, {19, "45"}});
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("DOOR.SYS")));
  EXPECT_EQ(dir.read("host/node1.sys"), expected);
  EXPECT_EQ(dir.read("host/kept.sys"), expected);
  struct stat after {};
  ASSERT_EQ(::stat(dir.file("host/node1.sys").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("host")),
                          std::filesystem::directory_iterator()),
            2);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            2);
}

// A host whose lines end in a lone CR gets them back so.
TEST(WriteDropFile, LoneCrLinesGoBackWithLoneCr) {
  FixedClock clock;
  TempDir dir;
  dir.write("DOOR.SYS", test::crOnly(fixture("door52.sys")));
  CallerRecord r;
  r.dropFilePath = "DOOR.SYS";
  ASSERT_TRUE(readDropFile(r, {clock}));
  EXPECT_EQ(r.userName, "JOHN SMITH");
  r.minutesLeftNow = 59;
  ASSERT_TRUE(writeDropFile(r, clock));
  EXPECT_EQ(dir.read("DOOR.SYS"),
            test::crOnly(test::withLines(fixture("door52.sys"), {{17, "12-31-94"}, {19, "59"}})));
}

}  // namespace
}  // namespace qz
