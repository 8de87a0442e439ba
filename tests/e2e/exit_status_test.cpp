// The exit status of LOTTO and UTILITY tells what happened, by the table of the man page: a
// reader that has gone away does not turn a finished night into a signal, and an exception that
// reaches main is one line on stderr and status 1, with every file as it was. A door started
// without its standard input or output says so at once and records nothing.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "fault_helpers.h"
#include "nightly_process.h"
#include "storage/files.h"
#include "support/game_dir.h"

namespace qz::test {
namespace {

const std::string kFixtures = std::string(QZ_FIXTURES);

// Runs qzlotto `mode` in `dir` with SIGPIPE at its default, `input` on stdin and a pipe as
// stdout whose reading end is closed before anything is written; the wait status.
int runIntoAClosedPipe(const std::string& dir, const std::string& mode, const std::string& input) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  const std::string in = dir + "/.input";
  { std::ofstream(in, std::ios::binary) << input; }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &pipeSignal);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  ::close(out[0]);
  fault::ExecArgs args({QZ_BINARY, mode}, {kNightSeed, kNightClock});
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, args.path(), &actions, &attr, args.argv(), args.envp());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(out[1]);
  std::filesystem::remove(in);
  return spawned == 0 ? fault::waitChild(pid, 30000) : -1;
}

TEST(ExitStatus, AClosedStandardOutputDoesNotTurnTheOutcomeIntoASignal) {
  TempDir dir;
  copyFiles(kFixtures + "/nightly/winners/before", dir.path());
  int status = runIntoAClosedPipe(dir.path(), "LOTTO", "");
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  expectSameFiles(gameFiles(kFixtures + "/nightly/winners/expected"), gameFiles(dir.path()));
  status = runIntoAClosedPipe(dir.path(), "UTILITY", "4\n");
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Creating the thread that writes a large lnumw.txt fails when the account may start no more
// processes: the std::system_error reaches main.
TEST(ExitStatus, AnExceptionThatReachesMainIsOneLineAndStatusOne) {
  TempDir dir;
  copyFiles(kFixtures + "/nightly/winners/before", dir.path());
  std::string tickets = dir.read("tickets.dat");
  for (const auto& t : fault::generateTickets(60000, 49, 5)) tickets += fault::ticketLine(t);
  dir.write("tickets.dat", tickets);
  const auto before = gameFiles(dir.path());
  const ProcessResult run = runUnprivileged(dir.path(), "LOTTO", "", [] {
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_NPROC, &none) != 0) ::_exit(122);
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // its check at the exit needs a thread too
  });
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err, "qzlotto: Resource temporarily unavailable\n");
  EXPECT_TRUE(gameFiles(dir.path()) == before);
  EXPECT_FALSE(std::filesystem::exists(dir.file(".qzlotto-journal")));
}

// One case a row of the man page's EXIT STATUS table, each on the winners' night (the reset on
// a fresh game directory): the status, what standard error says, a line the local screen shows,
// and whether the files are the complete run's or as they were.
TEST(ExitStatus, OneCaseForEachRowOfTheTable) {
  // Complete: as the fixture's run leaves them; Done: the run made, some files unlike the
  // fixture's; AsBefore: nothing changed; AllButABulletin: done, one bulletin as it was.
  enum class Files { Complete, Done, AsBefore, AllButABulletin };
  struct Row {
    const char* what;
    const char* mode;
    std::function<void(const TempDir&)> spoil;
    int status;
    std::string err;     // exactly; "*" ends a line that starts so
    std::string screen;  // a line among standard output's
    Files files;
  };
  const auto remove = [](const char* name) {
    return [name](const TempDir& dir) { std::filesystem::remove(dir.file(name)); };
  };
  const auto bulletinPath = [](int line, const char* path) {
    return [line, path](const TempDir& dir) {
      auto lines = platform::splitTextLines(dir.read("sysop.cfg"));
      lines.at(static_cast<std::size_t>(line - 1)) = path;
      dir.write("sysop.cfg", platform::crlfLines(lines));
    };
  };
  const Row rows[] = {
      // 0: the run is complete.
      {"a complete night", "LOTTO", [](const TempDir&) {}, 0, "", "", Files::Complete},
      {"a missing day file to copy", "LOTTO", remove("6day.dat"), 0, "", "File not found: 6day.dat",
       Files::Done},
      {"a missing bulletin header", "LOTTO", remove("lottoc.dat"), 0, "",
       "File not found: lottoc.dat", Files::Done},
      {"a missing backdrop", "LOTTO", remove("lottom1.dat"), 0, "", "File not found: lottom1.dat",
       Files::Done},
      {"a blank bulletin path", "LOTTO", bulletinPath(7, "  "), 0, "",
       "No colour bulletin path in sysop.cfg: bulletin skipped", Files::Done},
      {"a missing header in the reset", "UTILITY", remove("lottom.dat"), 0, "",
       "File not found: lottom.dat", Files::Done},
      // 1: nothing has changed.
      {"not a game directory", "LOTTO",
       [](const TempDir& dir) {
         for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
           std::filesystem::remove(entry.path());
         }
       },
       1, "qzlotto: File not found: sysop.cfg (this folder is not a game directory)\n",
       "File not found: sysop.cfg (this folder is not a game directory)", Files::AsBefore},
      {"a missing 7day.dat", "LOTTO", remove("7day.dat"), 1, "qzlotto: File not found: 7day.dat\n",
       "File not found: 7day.dat", Files::AsBefore},
      {"a day file that cannot be read", "LOTTO",
       [](const TempDir& dir) { ::chmod(dir.file("3day.dat").c_str(), 0); }, 1,
       "qzlotto: Permission denied: 3day.dat\n", "Permission denied: 3day.dat", Files::AsBefore},
      {"a FIFO for a header", "LOTTO",
       [](const TempDir& dir) {
         std::filesystem::remove(dir.file("lottom.dat"));
         ::mkfifo(dir.file("lottom.dat").c_str(), 0644);
       },
       1, "qzlotto: Path/File access error: lottom.dat (not a regular file)\n",
       "Path/File access error: lottom.dat (not a regular file)", Files::AsBefore},
      {"a game file that cannot be written", "LOTTO",
       [](const TempDir& dir) { ::chmod(dir.file("lnum.dat").c_str(), 0444); }, 1,
       "qzlotto: Permission denied: lnum.dat\n", "Permission denied: lnum.dat", Files::AsBefore},
      {"a header that cannot be read in the reset", "UTILITY",
       [](const TempDir& dir) { ::chmod(dir.file("lottoc.dat").c_str(), 0); }, 1,
       "qzlotto: Permission denied: lottoc.dat\n", "Permission denied: lottoc.dat",
       Files::AsBefore},
      // 1: everything but the bulletin is done.
      {"a read-only bulletin", "LOTTO",
       [](const TempDir& dir) { ::chmod(dir.file("mono.bul").c_str(), 0444); }, 1,
       "qzlotto: bulletin not written: *", "Mono bulletin mono.bul not written: Permission denied",
       Files::AllButABulletin},
  };
  for (const auto& row : rows) {
    TempDir dir;
    const bool reset = std::string(row.mode) == "UTILITY";
    copyFiles(kFixtures + (reset ? "/utility/fresh/before" : "/nightly/winners/before"),
              dir.path());
    if (!reset) dir.write("mono.bul", "yesterday's mono bulletin\r\n");
    row.spoil(dir);
    const auto before = gameFiles(dir.path());
    const ProcessResult run =
        runUnprivileged(dir.path(), row.mode, reset ? "1\n\n4\n" : "", [] { ::alarm(20); });
    EXPECT_EQ(run.status, row.status) << row.what << ": " << run.err;
    if (row.err.ends_with("*")) {
      EXPECT_TRUE(run.err.starts_with(row.err.substr(0, row.err.size() - 1)) &&
                  run.err.find('\n') == run.err.size() - 1)
          << row.what << ": " << run.err;
    } else {
      EXPECT_EQ(run.err, row.err) << row.what;
    }
    if (!row.screen.empty()) {
      EXPECT_NE(run.out.find(row.screen + "\n"), std::string::npos) << row.what << run.out;
    }
    const auto after = gameFiles(dir.path());
    const std::string expected =
        kFixtures + (reset ? "/utility/fresh/expected" : "/nightly/winners/expected");
    switch (row.files) {
      case Files::Complete:
        expectSameFiles(gameFiles(expected), after);
        break;
      case Files::AsBefore:
        EXPECT_TRUE(after == before) << row.what;
        EXPECT_EQ(dir.exists("qzlotto.lck"), before.count("sysop.cfg") == 1) << row.what;
        break;
      case Files::AllButABulletin:
        EXPECT_EQ(dir.read("mono.bul"), "yesterday's mono bulletin\r\n") << row.what;
        EXPECT_EQ(dir.read("lnum.dat"), readBytes(expected + "/lnum.dat")) << row.what;
        EXPECT_FALSE(dir.exists("tickets.dat")) << row.what;
        break;
      case Files::Done:
        EXPECT_FALSE(dir.exists("tickets.dat")) << row.what;
        EXPECT_FALSE(after == before) << row.what;
        break;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file(".qzlotto-journal"))) << row.what;
  }
}

// A door started in `dir` with `words`, the descriptors of `closed` closed and the others on
// /dev/null (standard error, when open, on the file `err`); its wait status.
int runDoorWithClosed(const std::string& dir, const std::vector<std::string>& words,
                      const std::vector<int>& closed, const std::string& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd) {
    if (std::find(closed.begin(), closed.end(), fd) != closed.end()) {
      posix_spawn_file_actions_addclose(&actions, fd);
    } else if (fd == 2) {
      posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0644);
    } else {
      posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    }
  }
  std::vector<std::string> argv{QZ_BINARY};
  argv.insert(argv.end(), words.begin(), words.end());
  fault::ExecArgs args(argv, {"QZLOTTO_CLOCK=2026-12-20 12:00:00", "QZLOTTO_SEED=7"});
  const pid_t pid = fault::spawnWith(args, dir, actions);
  return pid < 0 ? -1 : fault::waitChild(pid, 30000);
}

TEST(ExitStatus, DoorWithoutItsStandardInputOrOutput) {
  struct Case {
    const char* name;
    std::vector<int> closed;
    std::string line1;  // of DOOR.SYS
    std::vector<std::string> words;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"FD, 0 closed",
       {0},
       "COM1:",
       {"qzlotto.cfg", "FD"},
       1,
       "qzlotto: standard input/output: descriptor 0 not open\n"},
      {"FD, 1 closed",
       {1},
       "COM1:",
       {"qzlotto.cfg", "FD"},
       1,
       "qzlotto: standard input/output: descriptor 1 not open\n"},
      {"FD, both closed",
       {0, 1},
       "COM1:",
       {"qzlotto.cfg", "FD"},
       1,
       "qzlotto: standard input/output: descriptor 0 not open\n"},
      // The drop file names standard input/output: a line that cannot be opened, a lost carrier.
      {"COM0:STDIO, 1 closed",
       {1},
       "COM0:STDIO",
       {"qzlotto.cfg"},
       0,
       "qzlotto: standard input/output: descriptor 1 not open\n"},
  };
  std::vector<std::unique_ptr<TempDir>> dirs;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir& dir = *dirs.emplace_back(std::make_unique<TempDir>());
    writeGameDirectory(dir);
    const std::string doorSys = doorSysFor("John Doe", c.line1);
    dir.write("DOOR.SYS", doorSys);
    const auto before = dir.read("lptoday.dat") + dir.read("lotto.log");
    const int status = runDoorWithClosed(dir.path(), c.words, c.closed, dir.file(".err"));
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_EQ(dir.read(".err"), c.err);
    // Nobody played: nothing recorded.
    EXPECT_EQ(dir.read("lptoday.dat") + dir.read("lotto.log"), before);
    if (c.status == 1) {
      EXPECT_EQ(dir.read("DOOR.SYS"), doorSys);
    }
  }
}

}  // namespace
}  // namespace qz::test
