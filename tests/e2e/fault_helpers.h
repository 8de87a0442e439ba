// Helpers of the fault and soak tests: programs started with prepared arguments (posix_spawn, so
// that threads may start them), the caller's end of a line with what the caller's terminal
// shows, a pty host, and tickets in the door's form.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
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

#include "support/vterm_screen.h"

extern char** environ;

namespace qz::test::fault {

using SteadyClock = std::chrono::steady_clock;

inline std::int64_t millisSince(SteadyClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
}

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

// A program whose standard descriptors are the terminal `tty`; opened by the new session's
// leader, it becomes the controlling terminal too.
inline pid_t spawnOnTerminal(const ExecArgs& args, const std::string& dir, const char* tty) {
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 0, tty, O_RDWR, 0);
  ::posix_spawn_file_actions_adddup2(&actions, 0, 1);
  ::posix_spawn_file_actions_adddup2(&actions, 0, 2);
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

inline int exitCode(int status) {
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The caller's end of the line (a socket or a pty's master): the bytes sent, and what the
// caller's terminal shows, rendered as they arrive.
class CallerEnd {
 public:
  explicit CallerEnd(int fd) : fd_(fd) {
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }
  ~CallerEnd() { hangUp(); }
  CallerEnd(const CallerEnd&) = delete;
  CallerEnd& operator=(const CallerEnd&) = delete;

  // False when the line is gone.
  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EAGAIN) {
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, 100);
      } else if (n < 0 && errno != EINTR) {
        return false;
      }
    }
    return true;
  }
  // Reads until `marker` has arrived after the last marker found; false at the end of the line
  // or after `timeoutMs` without it.
  bool until(std::string_view marker, int timeoutMs = 10000) {
    const auto start = SteadyClock::now();
    for (;;) {
      const std::size_t at = received_.find(marker, seen_);
      if (at != std::string::npos) {
        seen_ = at + marker.size();
        return true;
      }
      if (millisSince(start) > timeoutMs || readSome(50) < 0) return false;
    }
  }
  // Reads until nothing has come for `quietMs`: the door waits for a key.
  void settle(int quietMs = 60) {
    while (readSome(quietMs) > 0) {
    }
  }
  // Reads until the door has closed the line; false after `timeoutMs`.
  bool toEnd(int timeoutMs = 10000) {
    const auto start = SteadyClock::now();
    while (readSome(50) >= 0) {
      if (millisSince(start) > timeoutMs) return false;
    }
    return true;
  }
  void hangUp() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  const VtermScreen& screen() const { return screen_; }
  const std::string& received() const { return received_; }

 private:
  // 1: bytes came; 0: none within the time; -1: the line has ended.
  int readSome(int timeoutMs) {
    if (fd_ < 0) return -1;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return 0;
    char buf[8192];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    if (n <= 0) return -1;  // end of file, or EIO from a pty whose door has gone
    received_.append(buf, static_cast<std::size_t>(n));
    screen_.feed(std::string_view(buf, static_cast<std::size_t>(n)));
    return 1;
  }

  int fd_;
  std::string received_;
  std::size_t seen_ = 0;
  VtermScreen screen_{VtermScreen::Charset::Cp437, 24, 80};
};

// A pty host: a fresh pty is the door's standard input, output and error and its controlling
// terminal (the door leads its session); the master is the caller's end. The slave stays open
// here so that its settings can be read.
class PtyHost {
 public:
  PtyHost(const ExecArgs& args, const std::string& dir) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    ::tcgetattr(slave_, &before_);
    pid_ = spawnOnTerminal(args, dir, ::ttyname(slave_));
  }
  ~PtyHost() {
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    closeSlave();
    if (master_ >= 0) ::close(master_);
  }
  PtyHost(const PtyHost&) = delete;
  PtyHost& operator=(const PtyHost&) = delete;

  bool started() const { return pid_ > 0; }
  // The master, for a CallerEnd that then owns it.
  int takeMaster() {
    const int fd = master_;
    master_ = -1;
    return fd;
  }
  termios settings() const {
    termios now{};
    ::tcgetattr(slave_, &now);
    return now;
  }
  const termios& settingsBefore() const { return before_; }
  void closeSlave() {
    if (slave_ >= 0) ::close(slave_);
    slave_ = -1;
  }
  void signal(int sig) const { ::kill(pid_, sig); }
  // Waits for the door while the caller's end goes on reading: a pty that nobody reads fills
  // up and holds the door's writes. -1 after `timeoutMs` (the door is then killed at the end).
  int wait(CallerEnd& caller, int timeoutMs) {
    const auto start = SteadyClock::now();
    while (millisSince(start) <= timeoutMs) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        waited_ = true;
        return status;
      }
      caller.settle(0);
      ::usleep(2000);
    }
    return -1;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  bool waited_ = false;
  termios before_{};
};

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
