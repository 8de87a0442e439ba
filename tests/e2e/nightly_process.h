// Running the real qzlotto binary in the current (temporary) game directory, with the fixed
// random sequence and the frozen clock the expected files were written for, and comparing
// whole game directories.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/any_account_binary.h"
#include "support/sanitizer_report.h"
#include "support/temp_dir.h"

namespace qz::test {

inline constexpr const char* kNightSeed = "QZLOTTO_SEED=2";
inline constexpr const char* kNightClock = "QZLOTTO_CLOCK=2026-12-21 02:30:00 frozen";

struct ProcessResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `program args...` here with `input` on stdin and `env` added to the environment;
// `inChild` runs in the child just before the program starts.
inline ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::string& input = "",
                                const std::vector<std::string>& env = {kNightSeed, kNightClock},
                                const std::function<void()>& inChild = {}) {
  char pattern[] = "/tmp/qzproc-XXXXXX";
  std::string io = ::mkdtemp(pattern);
  { std::ofstream(io + "/in", std::ios::binary) << input; }
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open((io + "/in").c_str(), O_RDONLY);
    int out = ::open((io + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open((io + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
    if (inChild) inChild();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ProcessResult result;
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = readBytes(io + "/out");
  result.err = readBytes(io + "/err");
  std::filesystem::remove_all(io);
  EXPECT_TRUE(noSanitizerReport(result.err)) << program;
  return result;
}

inline ProcessResult runQzlotto(const std::string& mode, const std::string& input = "") {
  return runProgram(QZ_BINARY, {mode}, input);
}

// Runs qzlotto `mode` in the game directory `dir` as an account without root's privileges, so
// that file permissions hold as they do for a BBS account: when the tests run as root, as
// nobody, with everything in `dir` handed to it and the program copied where nobody may run it.
// `beforeExec` runs in the child just before.
inline ProcessResult runUnprivileged(const std::string& dir, const std::string& mode,
                                     const std::string& input = "",
                                     const std::function<void()>& beforeExec = {}) {
  constexpr uid_t kNobody = 65534;
  const bool root = ::geteuid() == 0;
  if (root) {
    EXPECT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
      EXPECT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
    }
  }
  return runProgram(anyAccountBinary(), {mode}, input, {kNightSeed, kNightClock}, [&] {
    if (::chdir(dir.c_str()) != 0) ::_exit(120);
    if (root &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(121);
    }
    if (beforeExec) beforeExec();
  });
}

// Every file of a directory by name; the lock file is the game's machinery, not its state.
inline std::map<std::string, std::string> gameFiles(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name != "qzlotto.lck") files[name] = readBytes(entry.path());
  }
  return files;
}

inline void copyFiles(const std::string& from, const std::string& to) {
  for (const auto& entry : std::filesystem::directory_iterator(from)) {
    std::filesystem::copy_file(entry.path(), to + "/" + entry.path().filename().string(),
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// Each file compared on its own, so that a failure names the file.
inline void expectSameFiles(const std::map<std::string, std::string>& expected,
                            const std::map<std::string, std::string>& actual) {
  for (const auto& [name, bytes] : expected) {
    auto found = actual.find(name);
    if (found == actual.end()) {
      ADD_FAILURE() << "missing " << name;
    } else {
      EXPECT_EQ(found->second, bytes) << name;
    }
  }
  for (const auto& [name, bytes] : actual) {
    EXPECT_TRUE(expected.count(name)) << "unexpected " << name << ":\n" << bytes;
  }
}

}  // namespace qz::test
