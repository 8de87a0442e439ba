// Helpers of the fault and soak tests: programs started with prepared arguments (posix_spawn, so
// that threads may start them) and tickets in the door's form. The caller's end of a line is a
// SessionEnd (support/door_session.h).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/door_session.h"

extern char** environ;

namespace qz::test::fault {

// A count from the environment (for the bigger runs by hand), else `fallback`.
inline int envCount(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

// Arguments and environment as the exec calls want them, built before any process starts.
class ExecArgs {
 public:
  ExecArgs(std::vector<std::string> argv, const std::vector<std::string>& env)
      : argv_(std::move(argv)) {
    env_ = env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view entry(*e);
      const auto sameName = [&](const std::string& own) {
        return own.substr(0, own.find('=')) == entry.substr(0, entry.find('='));
      };
      if (std::none_of(env.begin(), env.end(), sameName)) env_.emplace_back(entry);
    }
    for (auto& a : argv_) argvPtrs_.push_back(a.data());
    argvPtrs_.push_back(nullptr);
    for (auto& e : env_) envPtrs_.push_back(e.data());
    envPtrs_.push_back(nullptr);
  }
  const char* path() const { return argvPtrs_[0]; }
  char* const* argv() const { return argvPtrs_.data(); }
  char* const* envp() const { return envPtrs_.data(); }

 private:
  std::vector<std::string> argv_;
  std::vector<std::string> env_;
  std::vector<char*> argvPtrs_;
  std::vector<char*> envPtrs_;
};

// Starts a program in `dir` in a session of its own, its standard descriptors set by `actions`;
// -1 when it could not start.
inline pid_t spawnWith(const ExecArgs& args, const std::string& dir,
                       posix_spawn_file_actions_t& actions) {
  ::posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawnattr_t attr;
  ::posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  ::posix_spawnattr_setsigmask(&attr, &none);
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  if (::posix_spawn(&pid, args.path(), &actions, &attr, args.argv(), args.envp()) != 0) pid = -1;
  ::posix_spawnattr_destroy(&attr);
  ::posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// A program without a controlling terminal (so no sysop console), `stdio` as standard input and
// output (else /dev/null), stderr to `errFile`.
inline pid_t spawnProgram(const ExecArgs& args, const std::string& dir, int stdio = -1,
                          const std::string& errFile = "/dev/null") {
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  if (stdio >= 0) {
    ::posix_spawn_file_actions_adddup2(&actions, stdio, 0);
    ::posix_spawn_file_actions_adddup2(&actions, stdio, 1);
  } else {
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  ::posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  return spawnWith(args, dir, actions);
}

// The child's wait status; -1 (and the child killed) when it runs past `timeoutMs`.
inline int waitChild(pid_t pid, int timeoutMs) {
  const auto start = SteadyClock::now();
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done < 0 && errno != EINTR) return -1;
    if (millisSince(start) > timeoutMs) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      return -1;
    }
    ::usleep(2000);
  }
}

// A ticket as tickets.dat holds it in the door's form.
struct Ticket {
  std::string name;
  std::array<int, 10> numbers{};
  auto operator<=>(const Ticket&) const = default;
};

inline std::string ticketLine(const Ticket& t) {
  std::string line = "\"" + t.name + "\"";
  for (int n : t.numbers) line += "," + std::to_string(n);
  return line + "\r\n";
}

// A line of the door's form: a quoted name and ten different whole numbers from 1 to `high`.
inline std::optional<Ticket> parseTicket(std::string_view line, int high) {
  Ticket t;
  if (line.size() < 2 || line[0] != '"') return std::nullopt;
  const std::size_t close = line.find('"', 1);
  if (close == std::string_view::npos) return std::nullopt;
  t.name = std::string(line.substr(1, close - 1));
  std::size_t at = close + 1;
  for (int& n : t.numbers) {
    if (at >= line.size() || line[at] != ',') return std::nullopt;
    const std::size_t start = ++at;
    n = 0;
    while (at < line.size() && at - start < 3 && line[at] >= '0' && line[at] <= '9') {
      n = n * 10 + (line[at++] - '0');
    }
    if (at == start || n < 1 || n > high) return std::nullopt;
  }
  std::array<int, 10> sorted = t.numbers;
  std::sort(sorted.begin(), sorted.end());
  if (at != line.size() || std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
    return std::nullopt;
  }
  return t;
}

// `count` tickets named "CALLER 0" ... of ten different numbers from 1 to `high`.
inline std::vector<Ticket> generateTickets(int count, int high, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<int> pool(static_cast<std::size_t>(high));
  std::vector<Ticket> tickets;
  for (int i = 0; i < count; ++i) {
    for (int k = 0; k < high; ++k) pool[static_cast<std::size_t>(k)] = k + 1;
    Ticket t;
    t.name = "CALLER " + std::to_string(i % 997);
    for (std::size_t k = 0; k < 10; ++k) {
      std::uniform_int_distribution<std::size_t> pick(k, pool.size() - 1);
      std::swap(pool[k], pool[pick(random)]);
      t.numbers[k] = pool[k];
    }
    tickets.push_back(t);
  }
  return tickets;
}

// How many of a ticket's numbers are among the winning ones.
inline int matches(const Ticket& t, const std::vector<int>& winning) {
  return static_cast<int>(std::count_if(t.numbers.begin(), t.numbers.end(), [&](int n) {
    return std::find(winning.begin(), winning.end(), n) != winning.end();
  }));
}

// The numbers of a comma-separated line ("3,14,15,22,35,41").
inline std::vector<int> numbersOf(const std::string& line) {
  std::vector<int> numbers;
  std::size_t at = 0;
  while (at < line.size()) {
    numbers.push_back(std::atoi(line.c_str() + at));
    const std::size_t comma = line.find(',', at);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return numbers;
}

// The text of a winner's line of lnumw.txt for a match count of 1 to 6.
inline std::string winnerText(int count) {
  return count == 1   ? " had 1 number guessed correctly!"
         : count <= 3 ? " had " + std::to_string(count) + " numbers guessed correctly!"
                      : " had " + std::to_string(count) + " number guessed correctly!";
}

}  // namespace qz::test::fault
