// The exit status of LOTTO and UTILITY tells what happened: a reader that has gone away does not
// turn a finished night into a signal, and an exception that reaches main is one line on stderr
// and status 1, with every file as it was.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "fault_helpers.h"
#include "nightly_process.h"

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

}  // namespace
}  // namespace qz::test
