// A fault on the way stops the nightly run with one line naming the file and the fault, status 1
// and every file as it was; once the cause is gone, a rerun makes the night.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "nightly_process.h"

namespace qz::test {
namespace {

const std::string kNight = std::string(QZ_FIXTURES) + "/nightly/winners";

TEST(NightlyFaults, AFaultChangesNothingAndARerunMakesTheNight) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> cause;
    std::function<void(const TempDir&)> remedy;
    const char* error;
  };
  auto mode = [](const char* path, mode_t m) {
    return [path, m](const TempDir& dir) { ::chmod(dir.file(path).c_str(), m); };
  };
  const Case cases[] = {
      {"a read-only lstats.dat", mode("lstats.dat", 0444), mode("lstats.dat", 0644),
       "qzlotto: Permission denied: lstats.dat\n"},
      {"a read-only sysop.log", mode("sysop.log", 0444), mode("sysop.log", 0644),
       "qzlotto: Permission denied: sysop.log\n"},
      {"a read-only game directory", mode(".", 0555), mode(".", 0755),
       "qzlotto: Permission denied: .qzlotto-journal\n"},
      {"a total beyond the 32-bit range",
       [](const TempDir& dir) { dir.write("lstats.dat", "10\r\n25\r\n2147483648\r\n"); },
       [](const TempDir& dir) { dir.write("lstats.dat", "10\r\n25\r\n3\r\n"); },
       "qzlotto: Overflow: lstats.dat\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    copyFiles(kNight + "/before", dir.path());
    dir.write("qzlotto.lck", "");
    const auto before = gameFiles(dir.path());
    ProcessResult failed = runUnprivileged(dir.path(), "LOTTO", "", [&] { c.cause(dir); });
    c.remedy(dir);
    EXPECT_EQ(failed.status, 1) << c.what;
    EXPECT_EQ(failed.err, c.error) << c.what;
    EXPECT_TRUE(gameFiles(dir.path()) == before) << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir.file(".qzlotto-journal"))) << c.what;
    ProcessResult rerun = runUnprivileged(dir.path(), "LOTTO");
    EXPECT_EQ(rerun.status, 0) << c.what << rerun.err;
    EXPECT_EQ(rerun.err, "") << c.what;
    auto after = gameFiles(dir.path());
    after.erase("qzlotto.lck");
    expectSameFiles(gameFiles(kNight + "/expected"), after);
  }
}

// The journal's folder that a complete night cannot remove (strace fails every rmdir): the night
// is done and says so in one line, status 0; whoever takes the game lock next (here a door
// appending a ticket) removes the folder.
TEST(NightlyFaults, AJournalFolderLeftBehindIsSaidAndTheNextLockRemovesIt) {
  const std::string strace = "/usr/bin/strace";
  ASSERT_EQ(::access(strace.c_str(), X_OK), 0) << "strace is needed (scripts/deps installs it)";
  TempDir dir;
  copyFiles(kNight + "/before", dir.path());
  const ProcessResult run =
      runProgram(strace,
                 {"-f", "-qq", "-o", "/dev/null", "-e", "trace=rmdir", "-e",
                  "inject=rmdir:error=EIO", "--", QZ_BINARY, "LOTTO"},
                 "", {kNightSeed, kNightClock, "ASAN_OPTIONS=detect_leaks=0"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "qzlotto: the journal's folder .qzlotto-journal.done (Device I/O Error) could not be "
            "removed: the next run removes it\n");
  EXPECT_NE(run.out.find("the journal's folder .qzlotto-journal.done (Device I/O Error)"),
            std::string::npos);
  expectSameFiles(gameFiles(kNight + "/expected"), gameFiles(dir.path()));
  ASSERT_TRUE(std::filesystem::is_directory(dir.file(".qzlotto-journal.done")));
  const ProcessResult ticket = runProgram(QZ_TOOL_gamedata_append_tickets, {"LATE", "1"});
  EXPECT_EQ(ticket.status, 0) << ticket.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file(".qzlotto-journal.done")));
  EXPECT_FALSE(std::filesystem::exists(dir.file(".qzlotto-journal")));
}

// The night's four big winners on a total that can take only one more: the total stays at its
// largest and the night is made.
TEST(NightlyFaults, ABigWinnersTotalThatCannotGrowStaysAtItsLargest) {
  TempDir dir;
  copyFiles(kNight + "/before", dir.path());
  dir.write("lstats.dat", "10\r\n25\r\n2147483646\r\n");
  ProcessResult run = runUnprivileged(dir.path(), "LOTTO");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.read("lstats.dat"), "10\r\n25\r\n2147483647\r\n");
  EXPECT_EQ(dir.read("lnumw.txt"), readBytes(kNight + "/expected/lnumw.txt"));
}

}  // namespace
}  // namespace qz::test
