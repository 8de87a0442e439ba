#include "storage/file_out.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <string>
#include <system_error>

#include "support/temp_dir.h"

namespace qz::platform {
namespace {

// A user that runs no process: a child running as root takes it, so that its count of processes
// starts at one and a limit lets exactly so many threads start.
constexpr uid_t kIdleUid = 1999999999;

// How the child's run went.
enum ChildStatus : int {
  kAsExpected = 0,
  kNotLimited = 1,
  kNoFailure = 2,
  kOtherError = 3,
  kThreadLeft = 4,
};

int threadsOfThisProcess() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  }
  return -1;
}

// In the child: a file written past its first buffer, whose threads then start with at most
// `limit` processes of the child's user.
int writePastTheBufferUnder(rlim_t limit, int fd) {
  const int threadsBefore = threadsOfThisProcess();  // one, or a sanitizer's as well
  if (::geteuid() == 0 && ::setuid(kIdleUid) != 0) return kNotLimited;
  const rlimit processes{limit, limit};
  if (::setrlimit(RLIMIT_NPROC, &processes) != 0) return kNotLimited;
  try {
    FileOut out(UniqueFd(fd), "big.txt");
    out.write(std::string(1 << 20, 'x'));  // the whole buffer
    out.write("y");                        // hands it over: the threads start
    return kNoFailure;
  } catch (const std::system_error& e) {
    if (e.code() != std::errc::resource_unavailable_try_again) return kOtherError;
  } catch (...) {
    return kOtherError;
  }
  return threadsOfThisProcess() == threadsBefore ? kAsExpected : kThreadLeft;
}

// A thread that cannot start (a limit on processes) is an error thrown to the caller, which main
// reports, never the program's end (a std::terminate would abort the child), and no thread is
// left running, whichever of the two failed.
TEST(FileOut, AThreadThatCannotStartIsAnErrorNotTheProgramsEnd) {
  struct Case {
    const char* what;
    rlim_t limit;        // the child's own thread counts among them
    bool needsIdleUser;  // counting the child's threads exactly takes a user of its own
  };
  const Case cases[] = {
      {"the writer cannot start", 0, false},
      {"the writer starts, the syncer cannot", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsIdleUser && ::geteuid() != 0) GTEST_SKIP() << "a user of its own needs root";
    test::TempDir dir;
    const int fd = ::open(dir.file("big.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const pid_t child = ::fork();
    if (child == 0) ::_exit(writePastTheBufferUnder(c.limit, fd));
    ::close(fd);
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), kAsExpected);
    EXPECT_EQ(dir.read("big.txt"), "");  // the buffer in hand never reached it
  }
}

}  // namespace
}  // namespace qz::platform
