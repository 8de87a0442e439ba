/*
 * Checks how DropFileReports presents a drop file that is missing, refused or incomplete. A
 * reader, or requireDropFile directly, calls the reports; these show a message and pause, and the
 * error handler then logs to PORTCO.ERR, shows its banner and ends the program. Trouble with
 * PCBOARD.SYS ends the program without a log entry. A fake clock measures the pauses, and a fake
 * console keeps its whole output, so that a screen cleared later can still be rebuilt.
 */
#include "door/drop_file_reports.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "door/visit.h"
#include "dropfile/require_drop_file.h"
#include "support/fake_console.h"
#include "support/temp_dir.h"
#include "system/clock.h"
#include "system/runtime_error.h"
#include "terminal/platform.h"
#include "unit/dropfile/dropfile_fixture.h"

namespace qz {
namespace {

using test::fixture;

// The drop-file readers with the reports start-up hands them.
class DropFileReportsTest : public ::testing::Test {
 protected:
  // The variable is removed for the whole process and not put back, so a value from the
  // surrounding environment cannot reach these tests.
  DropFileReportsTest() { ::unsetenv("PCBDAT"); }

  test::TempDir dir;
  // The visit's machine owns the clock and the console; its other two parts are null, so these
  // tests must not reach code that uses them.
  Visit v{platform::Machine(
      std::make_unique<platform::FakeClock>(platform::LocalTime{2026, 12, 20, 10, 10, 0}), nullptr,
      std::make_unique<test::FakeConsole>(), nullptr)};
  // The casts hold because v was built just above with exactly these types. Both references and
  // reports point into v, so v must stay declared before them.
  platform::FakeClock& clock = static_cast<platform::FakeClock&>(*v.machine.clock);
  test::FakeConsole& console = static_cast<test::FakeConsole&>(*v.machine.console);
  DropFileReports reports{v};
};

TEST_F(DropFileReportsTest, MissingFileIsReportedAndLoggedWithTheReadersLocation) {
  struct Case {
    std::string path;
    std::string present;  // a file that is there
    int location;
  };
  // USERINFO.DAT has two locations: 30 when door.sys is missing too, and 75 when door.sys is there
  // and only USERINFO.DAT is not.
  const Case cases[] = {
      {"CALLINFO.BBS", "", 20},         {"DOOR.SYS", "", 30},     {"USERINFO.DAT", "", 30},
      {"USERINFO.DAT", "door.sys", 75}, {"DORINFO1.DEF", "", 40}, {"GTUSER.BBS", "", 45},
      {"PCBOARD.SYS", "", 50},          {"TRIBBS.SYS", "", 73},   {"SFDOORS.DAT", "", 120},
      {"CHAIN.TXT", "", 130},
  };
  for (const auto& c : cases) {
    // The whole log is compared, so the entry of the row before has to go first. Removing a file
    // that does not exist is no error.
    std::filesystem::remove(dir.file("PORTCO.ERR"));
    if (!c.present.empty()) dir.write(c.present, fixture("door52.sys"));
    EXPECT_EQ(test::exitCodeOfRead(c.path, &reports), 1) << c.path;
    // The clock runs on through the rows' pauses, so the expected time is read from it after the
    // read has ended.
    EXPECT_EQ(dir.read("PORTCO.ERR"), "Portico: ERROR #  53  in Line " +
                                          std::to_string(c.location) + "  ON 12-20-2026 AT " +
                                          platform::timeText(clock.now()) + "\r\n")
        << c.path;
    if (!c.present.empty()) std::filesystem::remove(dir.file(c.present));
  }
}

TEST_F(DropFileReportsTest, MessageInLightRedAtRow19Column20ThenAPause) {
  std::int64_t start = clock.monotonicMillis();
  EXPECT_THROW(requireDropFile("DOOR.SYS", 30, &reports), ProgramEnd);
  // The handler's banner has cleared the screen since; the console's output up to the message
  // shows the screen as it stood during the pause.
  std::string out = console.output();
  std::size_t message = out.find("Error reading System File!!");
  ASSERT_NE(message, std::string::npos);
  // Without a beep, find would give npos, the largest value, and the comparison would fail.
  EXPECT_LT(out.find('\a'), message);  // the beep first
  test::FakeConsole then;
  // Replays the output up to the end of the message, which is 27 characters long, on a fresh
  // console.
  then.write(out.substr(0, message + 27));
  EXPECT_EQ(then.text(19, 20, 27), "Error reading System File!!");
  EXPECT_EQ(then.attr(19, 20), 0x0C);
  EXPECT_EQ(then.text(18), std::string(80, ' '));
  // Three seconds of its own, then the handler's two.
  EXPECT_EQ(clock.monotonicMillis() - start, 5000);
}

// A refused drop file: the message, what is wrong with it under it, the error handler with the
// refusal's error at the reader's location, and the line for standard error.
TEST_F(DropFileReportsTest, RefusedFileSaysWhyOnTheConsoleInTheLogAndOnStandardError) {
  // The file exists but is empty, so it is refused with error 62 instead of being reported missing
  // with 53.
  dir.write("DOOR.SYS", "");
  EXPECT_EQ(test::exitCodeOfRead("DOOR.SYS", &reports), 1);
  EXPECT_EQ(dir.read("PORTCO.ERR"), "Portico: ERROR #  62  in Line 30  ON 12-20-2026 AT " +
                                        platform::timeText(clock.now()) + "\r\n");
  EXPECT_EQ(v.door.startUpFailures,
            std::vector<std::string>{"drop file DOOR.SYS: no caller's name in it"});
  const std::string out = console.output();
  const std::size_t why = out.find("DOOR.SYS: no caller's name in it");
  ASSERT_NE(why, std::string::npos);
  test::FakeConsole then;
  // The reason is 32 characters long; cutting there leaves out the handler's banner.
  then.write(out.substr(0, why + 32));
  EXPECT_EQ(then.text(19, 20, 27), "Error reading System File!!");
  EXPECT_EQ(then.text(21, 1, 32), "DOOR.SYS: no caller's name in it");
  EXPECT_EQ(then.attr(21, 1), 0x0F);
  EXPECT_NE(out.find("Input Past End"), std::string::npos);  // the handler's banner
}

TEST_F(DropFileReportsTest, AKeyEndsThePause) {
  // The key is waiting before the pause begins, so the message's 3000 ms fall away and 2000 of the
  // 5000 remain.
  console.press(" ");
  std::int64_t start = clock.monotonicMillis();
  EXPECT_THROW(requireDropFile("DOOR.SYS", 30, &reports), ProgramEnd);
  EXPECT_EQ(clock.monotonicMillis() - start, 2000);  // the handler's wait only
}

TEST_F(DropFileReportsTest, PresentFileUnderAnyCaseReturnsQuietly) {
  dir.write("Door.Sys", fixture("door52.sys"));
  requireDropFile("DOOR.SYS", 30, &reports);
  EXPECT_EQ(console.output(), "");
  EXPECT_FALSE(dir.exists("PORTCO.ERR"));
}

TEST_F(DropFileReportsTest, UsersSysWithoutAUsablePcboardSys) {
  // The empty text stands for no file at all, the other for a file of 127 blanks; both must end
  // the same way.
  const std::string pcboardSys[] = {"", std::string(127, ' ')};
  for (const auto& contents : pcboardSys) {
    std::filesystem::remove(dir.file("pcboard.sys"));
    dir.write("users.sys", fixture("users.sys"));
    if (!contents.empty()) dir.write("pcboard.sys", contents);
    std::int64_t start = clock.monotonicMillis();
    EXPECT_EQ(test::exitCodeOfRead("USERS.SYS", &reports), 1);
    EXPECT_NE(console.takeOutput().find("Error reading PCBOARD.SYS"), std::string::npos);
    // Measured from the start of this row, since both rows share one clock.
    EXPECT_EQ(clock.monotonicMillis() - start, 4000);
    EXPECT_FALSE(dir.exists("PORTCO.ERR"));
    // The failed read must neither create a missing pcboard.sys nor remove an unusable one.
    EXPECT_EQ(dir.exists("pcboard.sys"), !contents.empty());
    EXPECT_EQ(dir.read("users.sys"), fixture("users.sys"));
  }
}

}  // namespace
}  // namespace qz
