// The exit status of LOTTO and UTILITY tells what happened: a reader that has gone away does not
// turn a finished night into a signal, and an exception that reaches main is one line on stderr
// and status 1, with every file as it was. A door started without its standard input or output
// says so at once and records nothing.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>

#include "fault_helpers.h"
#include "nightly_process.h"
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
