/*
 * Checks what happens when a drop file cannot be used: the program ends with exit code 1, and a
 * reporter, if there is one, is told exactly once. Each test puts files into a fresh directory and
 * reads them through test::exitCodeOfRead, which gives -1 when the read goes through.
 * RecordingReporter turns each call into one line of text, and tests compare the whole list, so a
 * second report fails as surely as a wrong one. Reports fall into missing, refused and unreadable
 * PCBOARD.SYS.
 */
#include "dropfile/require_drop_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dropfile_fixture.h"
#include "system/runtime_error.h"

namespace qz {
namespace {

using test::fixture;

// Writes down what it is told and returns: the reader has to end the program itself.
class RecordingReporter final : public DropFileReporter {
 public:
  void missingDropFile(const std::string& path, i16 location) override {
    // The path is kept as it was handed over, so the tests also pin down which spelling and which
    // file the user is shown.
    reports.push_back("missing " + path + " at " + std::to_string(location));
  }
  void unreadablePcboardSys() override { reports.push_back("unreadable PCBOARD.SYS"); }
  void refusedDropFile(const std::string& path, i16 location,
                       const DropFileRefusal& refusal) override {
    reports.push_back("refused " + path + " at " + std::to_string(location) + ": " +
                      std::to_string(refusal.code) + " " + refusal.reason);
  }

  std::vector<std::string> reports;
};

class RequireDropFileTest : public ::testing::Test {
 protected:
  // Runs before each test, so a PCBDAT from the environment cannot lead the PCBoard kinds out of
  // the test's directory.
  RequireDropFileTest() { ::unsetenv("PCBDAT"); }

  test::FixedClock clock;
  test::TempDir dir;
  RecordingReporter reporter;
};

TEST_F(RequireDropFileTest, MissingFileIsReportedOnceWithItsPathAndTheReadersLocation) {
  struct Case {
    std::string path;
    std::string present;  // a file that is there
    std::string reported;
  };
  const Case cases[] = {
      {"DOOR.SYS", "", "missing DOOR.SYS at 30"},
      {"USERINFO.DAT", "", "missing DOOR.SYS at 30"},  // the DOOR.SYS beside it is read first
      {"USERINFO.DAT", "door.sys", "missing USERINFO.DAT at 75"},
      {"PCBOARD.SYS", "", "missing PCBOARD.SYS at 50"},
      {"CHAIN.TXT", "", "missing CHAIN.TXT at 130"},
  };
  for (const auto& c : cases) {
    // The reporter lives as long as the test, so without this the list would grow from case to
    // case and the comparison fail.
    reporter.reports.clear();
    if (!c.present.empty()) dir.write(c.present, fixture("door52.sys"));
    EXPECT_EQ(test::exitCodeOfRead(c.path, &reporter), 1) << c.path;
    EXPECT_EQ(reporter.reports, std::vector<std::string>{c.reported}) << c.path;
    // Taken away again so that the next case starts with an empty directory.
    if (!c.present.empty()) std::filesystem::remove(dir.file(c.present));
  }
}

// What no caller's drop file is: refused once, with the reader's location, the error and why,
// and left as it was. None of them waits (a FIFO with no writer included).
TEST_F(RequireDropFileTest, WhatIsNoCallersDropFileIsRefusedAndLeftAlone) {
  const std::string door = fixture("door52.sys");
  const std::string dorinfo = fixture("dorinfo1.def");
  const std::string door32 = fixture("door32/telnet.sys");
  // One long line takes the file over 64 KiB, while the lines before it stay good: only the size
  // can be the reason for the refusal.
  std::string tooLarge = test::withLines(door, {{50, std::string(70000, 'x')}});
  std::string binary = door;
  // The rest of the text stays readable, so a single NUL is enough for a refusal.
  binary[100] = '\0';
  enum class Is { File, Folder, Fifo, LinkToFolder };
  struct Case {
    std::string path;
    std::string bytes;
    std::string reported;
    Is is = Is::File;
  };
  // The code goes with the reason: 62 when no name is found, 75 when the thing is no text file of
  // a fitting size, 6 when a number is out of its range. The name may be missing because the file
  // is empty, ends too early or has only blanks in that line. DOOR32.SYS and DORINFO1.DEF have the
  // name on two lines, so both are emptied.
  const Case cases[] = {
      {"DOOR.SYS", "", "refused DOOR.SYS at 30: 62 no caller's name in it"},
      {"DOOR.SYS", "\r\n\r\n", "refused DOOR.SYS at 30: 62 no caller's name in it"},
      {"DOOR.SYS", door.substr(0, door.find("JOHN SMITH")),
       "refused DOOR.SYS at 30: 62 no caller's name in it"},
      {"DOOR.SYS", test::withLines(door, {{10, "   "}}),
       "refused DOOR.SYS at 30: 62 no caller's name in it"},
      {"DOOR32.SYS", test::withLines(door32, {{6, ""}, {7, ""}}),
       "refused DOOR32.SYS at 32: 62 no caller's name in it"},
      {"DORINFO1.DEF", test::withLines(dorinfo, {{7, ""}, {8, ""}}),
       "refused DORINFO1.DEF at 40: 62 no caller's name in it"},
      {"DOOR.SYS", binary, "refused DOOR.SYS at 30: 75 holds NUL bytes, not a text file"},
      {"DOOR.SYS", tooLarge, "refused DOOR.SYS at 30: 75 larger than 64 KiB, no drop file is"},
      {"DOOR.SYS", test::withLines(door, {{4, "0"}}),
       "refused DOOR.SYS at 30: 6 node number 0: a node is 1 or more"},
      {"DOOR.SYS", test::withLines(door, {{4, "-3"}}),
       "refused DOOR.SYS at 30: 6 node number -3: a node is 1 or more"},
      {"DOOR.SYS", test::withLines(door, {{26, "40000"}, {19, "99999"}}),
       "refused DOOR.SYS at 30: 6 line 19: 99999 is out of the range -32768 to 32767"},
      {"SFDOORS.DAT", test::withLines(fixture("sfdoors.dat"), {{24, "0"}}),
       "refused SFDOORS.DAT at 120: 6 node number 0: a node is 1 or more"},
      {"CALLINFO.BBS", test::withLines(fixture("callinfo.bbs"), {{35, "99999"}}),
       "refused CALLINFO.BBS at 20: 6 line 35: 99999 is out of the range -32768 to 32767"},
      {"TRIBBS.SYS", test::withLines(fixture("tribbs.sys"), {{11, "-1"}}),
       "refused TRIBBS.SYS at 73: 6 node number -1: a node is 1 or more"},
      {"DOOR.SYS", "", "refused DOOR.SYS at 30: 75 a folder, not a file", Is::Folder},
      {"DOOR.SYS", "", "refused DOOR.SYS at 30: 75 a FIFO, not a file", Is::Fifo},
      {"DOOR.SYS", "", "refused DOOR.SYS at 30: 75 a folder, not a file", Is::LinkToFolder},
  };
  for (const auto& c : cases) {
    reporter.reports.clear();
    // Clears whatever has the name, a folder or link included. For a link, remove_all takes the
    // link and leaves its target.
    std::filesystem::remove_all(dir.file(c.path));
    switch (c.is) {
      case Is::File:
        dir.write(c.path, c.bytes);
        break;
      case Is::Folder:
        std::filesystem::create_directory(dir.file(c.path));
        break;
      case Is::Fifo:
        // Opening a FIFO to read blocks until someone opens it to write. The kind of file
        // therefore has to be found out before it is opened, or this case would hang.
        ASSERT_EQ(::mkfifo(dir.file(c.path).c_str(), 0644), 0);
        break;
      case Is::LinkToFolder:
        std::filesystem::create_directories(dir.file("elsewhere"));
        // The target is relative to the directory of the link. The reader must look through the
        // link, so that the report is the same as for the folder itself.
        std::filesystem::create_directory_symlink("elsewhere", dir.file(c.path));
        break;
    }
    EXPECT_EQ(test::exitCodeOfRead(c.path, &reporter), 1) << c.reported;
    EXPECT_EQ(reporter.reports, std::vector<std::string>{c.reported});
    // Only a plain file has bytes to compare. Reading a FIFO back here would wait for a writer.
    if (c.is == Is::File) {
      EXPECT_EQ(dir.read(c.path), c.bytes) << c.reported;
    }
    std::filesystem::remove_all(dir.file(c.path));
  }
}

// A file of exactly the most a drop file may hold is read; the line whose number USERINFO.DAT
// cannot hold is refused under its own name.
TEST_F(RequireDropFileTest, AtTheLimitAndBesideIt) {
  std::string door = fixture("door52.sys");
  const std::size_t limit = 64 << 10;
  door = test::withLines(door, {{50, std::string(limit - door.size() + 9, 'x')}});
  ASSERT_EQ(door.size(), limit);
  dir.write("DOOR.SYS", door);
  EXPECT_EQ(test::exitCodeOfRead("DOOR.SYS", &reporter), -1);
  EXPECT_TRUE(reporter.reports.empty());
  dir.write("DOOR.SYS", fixture("door52.sys"));
  dir.write("USERINFO.DAT", test::withLines(fixture("userinfo.dat"), {{8, "40000"}}));
  EXPECT_EQ(test::exitCodeOfRead("USERINFO.DAT", &reporter), 1);
  EXPECT_EQ(reporter.reports,
            std::vector<std::string>{
                "refused USERINFO.DAT at 75: 6 line 8: 40000 is out of the range -32768 to 32767"});
}

// A link to nothing is a missing file, as the host meant it.
TEST_F(RequireDropFileTest, LinkToNothingIsMissing) {
  // The name is in the directory but its target is not, so a search by name alone would take it as
  // present. It must not be refused like the link to a folder.
  std::filesystem::create_symlink("nowhere.sys", dir.file("DOOR.SYS"));
  EXPECT_EQ(test::exitCodeOfRead("DOOR.SYS", &reporter), 1);
  EXPECT_EQ(reporter.reports, std::vector<std::string>{"missing DOOR.SYS at 30"});
}

TEST_F(RequireDropFileTest, PresentFileUnderAnyCaseIsNotReported) {
  dir.write("Door.Sys", fixture("door52.sys"));
  // Called directly, without a read, so the result depends on the search for the name alone and
  // not on what the file holds.
  requireDropFile("DOOR.SYS", 30, &reporter);
  EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(RequireDropFileTest, UsersSysWithoutAUsablePcboardSysIsReportedOnce) {
  // Empty text means no PCBOARD.SYS at all; the other is a file of 127 blanks that cannot be used.
  // USERS.SYS needs its partner in both cases, and the same report covers them.
  const std::string pcboardSys[] = {"", std::string(127, ' ')};
  for (const auto& contents : pcboardSys) {
    reporter.reports.clear();
    // Gives no error when the file is not there, as in the first round.
    std::filesystem::remove(dir.file("pcboard.sys"));
    dir.write("users.sys", fixture("users.sys"));
    if (!contents.empty()) dir.write("pcboard.sys", contents);
    EXPECT_EQ(test::exitCodeOfRead("USERS.SYS", &reporter), 1);
    EXPECT_EQ(reporter.reports, std::vector<std::string>{"unreadable PCBOARD.SYS"});
    EXPECT_EQ(dir.read("users.sys"), fixture("users.sys"));
  }
}

TEST_F(RequireDropFileTest, WithoutAReporterTheProgramEndsAllTheSame) {
  // No reporter is handed over, so the exit code is all there is to see. The two reads cover both
  // ways to fail, a drop file that is missing and a USERS.SYS without its PCBOARD.SYS.
  EXPECT_EQ(test::exitCodeOfRead("DOOR.SYS"), 1);
  dir.write("users.sys", fixture("users.sys"));
  EXPECT_EQ(test::exitCodeOfRead("USERS.SYS"), 1);
  EXPECT_TRUE(reporter.reports.empty());
}

}  // namespace
}  // namespace qz
