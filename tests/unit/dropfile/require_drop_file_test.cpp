#include "dropfile/require_drop_file.h"

#include <gtest/gtest.h>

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
    reports.push_back("missing " + path + " at " + std::to_string(location));
  }
  void unreadablePcboardSys() override { reports.push_back("unreadable PCBOARD.SYS"); }

  std::vector<std::string> reports;
};

class RequireDropFileTest : public ::testing::Test {
 protected:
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
    reporter.reports.clear();
    if (!c.present.empty()) dir.write(c.present, fixture("door52.sys"));
    EXPECT_EQ(test::exitCodeOfRead(c.path, &reporter), 1) << c.path;
    EXPECT_EQ(reporter.reports, std::vector<std::string>{c.reported}) << c.path;
    if (!c.present.empty()) std::filesystem::remove(dir.file(c.present));
  }
}

TEST_F(RequireDropFileTest, PresentFileUnderAnyCaseIsNotReported) {
  dir.write("Door.Sys", fixture("door52.sys"));
  requireDropFile("DOOR.SYS", 30, &reporter);
  EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(RequireDropFileTest, UsersSysWithoutAUsablePcboardSysIsReportedOnce) {
  const std::string pcboardSys[] = {"", std::string(127, ' ')};
  for (const auto& contents : pcboardSys) {
    reporter.reports.clear();
    std::filesystem::remove(dir.file("pcboard.sys"));
    dir.write("users.sys", fixture("users.sys"));
    if (!contents.empty()) dir.write("pcboard.sys", contents);
    EXPECT_EQ(test::exitCodeOfRead("USERS.SYS", &reporter), 1);
    EXPECT_EQ(reporter.reports, std::vector<std::string>{"unreadable PCBOARD.SYS"});
    EXPECT_EQ(dir.read("users.sys"), fixture("users.sys"));
  }
}

TEST_F(RequireDropFileTest, WithoutAReporterTheProgramEndsAllTheSame) {
  EXPECT_EQ(test::exitCodeOfRead("DOOR.SYS"), 1);
  dir.write("users.sys", fixture("users.sys"));
  EXPECT_EQ(test::exitCodeOfRead("USERS.SYS"), 1);
  EXPECT_TRUE(reporter.reports.empty());
}

}  // namespace
}  // namespace qz
