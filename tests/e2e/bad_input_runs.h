// Many runs of the real qzlotto binary at once, each in its own game directory: the nightly run
// and the utility on files for standard input and output, and door visits with the caller on a
// socketpair (FD) and a pty as the sysop's console, the caller answering every prompt as it
// comes. All runs share one poll loop, so the real pauses of the game (the goodbye, "File not
// found!") overlap instead of adding up.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace qz::test {

enum class RunMode { Visit, Nightly, Reset };

struct ProgramRun {
  RunMode mode = RunMode::Visit;
  std::string dir;  // the game directory
  std::vector<std::pair<std::string, std::string>> env;
  std::string input;      // standard input of LOTTO and UTILITY
  std::string_view keys;  // a visit's answers to its key waits, in order

  // What came of it.
  int status = -1;       // the exit status; -1 when it ended by a signal or was killed
  int signal = 0;        // the signal that ended it
  bool hung = false;     // still running at its time bound, then killed
  std::string received;  // what the caller received
  std::string console;   // the sysop's console (the door's standard error too)
  std::string out, err;  // LOTTO and UTILITY

  // While it runs.
  pid_t pid = -1;
  int caller = -1;  // our end of the caller's line
  int master = -1;  // the console pty
  std::string io;   // directory of the standard input and output files
  enum class Side { Unknown, Caller, Console } side = Side::Unknown;  // who answers
  std::size_t scanned = 0;
  std::size_t answered = 0;
  std::size_t consoleScanned = 0;
  std::chrono::steady_clock::time_point started, ended;
};

namespace runs {

// A single-key wait of the door (menu, questions) places its empty prompt on row 22.
inline constexpr std::string_view kKeyWait = "\x1b[22;1f\x1b[0;30;40m\x1b[0m";
// Both pauses, "Press <ENTER> to Continue" and "... or <E> to Exit", answered with Enter.
inline constexpr std::string_view kPause = "> to Continue";
inline constexpr auto kBound = std::chrono::seconds(30);  // a run taking longer hangs

// The environment with the run's variables put in.
inline std::vector<std::string> environmentOf(const ProgramRun& run) {
  std::vector<std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string var = *e;
    bool replaced = false;
    for (const auto& [name, value] : run.env) replaced = replaced || var.rfind(name + "=", 0) == 0;
    if (!replaced) vars.push_back(var);
  }
  for (const auto& [name, value] : run.env) vars.push_back(name + "=" + value);
  return vars;
}

// posix_spawn rather than fork: a fork copies this process's page tables, which under the
// sanitizers costs more than the run it starts.
inline pid_t spawn(const ProgramRun& run, const std::vector<std::string>& args,
                   posix_spawn_file_actions_t& actions) {
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);  // before the file actions
  posix_spawn_file_actions_addchdir_np(&actions, run.dir.c_str());
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> vars = environmentOf(run);
  std::vector<char*> envp;
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, QZ_BINARY, &actions, &attr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return pid;
}

inline void startVisit(ProgramRun& run) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int slave = -1;
  int sv[2];
  if (::openpty(&run.master, &slave, nullptr, nullptr, &size) != 0 ||
      ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    return;
  }
  ::fcntl(run.master, F_SETFD, FD_CLOEXEC);
  const std::string slavePath = ::ptsname(run.master);
  ::close(slave);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The first terminal a new session leader opens becomes its controlling terminal.
  posix_spawn_file_actions_addopen(&actions, 2, slavePath.c_str(), O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, sv[1], 0);
  posix_spawn_file_actions_adddup2(&actions, sv[1], 1);
  run.pid = spawn(run, {"qzlotto", "qzlotto.cfg", "FD"}, actions);
  ::close(sv[1]);
  run.caller = sv[0];
  ::fcntl(run.caller, F_SETFL, ::fcntl(run.caller, F_GETFL) | O_NONBLOCK);
  ::fcntl(run.master, F_SETFL, ::fcntl(run.master, F_GETFL) | O_NONBLOCK);
}

inline void startProcess(ProgramRun& run) {
  char pattern[] = "/tmp/qzbad-XXXXXX";
  run.io = ::mkdtemp(pattern);
  const std::string in = run.io + "/in";
  const std::string out = run.io + "/out";
  const std::string err = run.io + "/err";
  {
    const int fd = ::open(in.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
      if (::write(fd, run.input.data(), run.input.size()) < 0) {
      }
      ::close(fd);
    }
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // No controlling terminal: the modes write plain lines.
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  run.pid = spawn(run, {"qzlotto", run.mode == RunMode::Nightly ? "LOTTO" : "UTILITY"}, actions);
}

inline void type(int fd, std::string_view bytes) {
  // A few bytes into an empty buffer: one write takes them.
  if (fd >= 0 && ::write(fd, bytes.data(), bytes.size()) < 0) {
  }
}

inline void send(ProgramRun& run, std::string_view bytes) {
  type(run.side == ProgramRun::Side::Console ? run.master : run.caller, bytes);
}

// The console's pauses before the error handler ends the program end early at a key.
inline void hurrySysopPauses(ProgramRun& run) {
  static constexpr std::string_view kPauses[] = {"Error reading System File!!",
                                                 "Error reading PCBOARD.SYS", "  Aborting......."};
  for (;;) {
    std::size_t first = std::string::npos;
    std::size_t length = 0;
    for (std::string_view pause : kPauses) {
      const std::size_t at = run.console.find(pause, run.consoleScanned);
      if (at < first) {
        first = at;
        length = pause.size();
      }
    }
    if (first == std::string::npos) return;
    type(run.master, " ");
    run.consoleScanned = first + length;
  }
}

// Answers every wait that has arrived: Enter at a pause, the next key at a key wait. A remote
// caller has been sent a screen before the first wait; a local visit sends the caller nothing,
// and the sysop answers on the console.
inline void answer(ProgramRun& run) {
  using Side = ProgramRun::Side;
  if (run.side == Side::Unknown) {
    if (!run.received.empty()) {
      run.side = Side::Caller;
    } else if (run.console.find(kKeyWait) != std::string::npos ||
               run.console.find(kPause) != std::string::npos) {
      run.side = Side::Console;
    } else {
      return;
    }
  }
  const std::string& r = run.side == Side::Caller ? run.received : run.console;
  for (;;) {
    const std::size_t wait = r.find(kKeyWait, run.scanned);
    const std::size_t pause = r.find(kPause, run.scanned);
    if (wait == std::string::npos && pause == std::string::npos) {
      const std::size_t keep = std::max(kKeyWait.size(), kPause.size());
      run.scanned = std::max(run.scanned, r.size() > keep ? r.size() - keep : 0);
      return;
    }
    if (pause < wait) {
      send(run, "\r");
      run.scanned = pause + kPause.size();
    } else {
      if (run.answered < run.keys.size()) send(run, run.keys.substr(run.answered++, 1));
      run.scanned = wait + kKeyWait.size();
    }
  }
}

// Reads what is there; false at end of file.
inline bool drain(int fd, std::string& into) {
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      into.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    return n < 0 && (errno == EAGAIN || errno == EINTR);
  }
}

inline void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

inline void finish(ProgramRun& run, int waitStatus) {
  if (run.caller >= 0) drain(run.caller, run.received);
  if (run.master >= 0) drain(run.master, run.console);
  closeFd(run.caller);
  closeFd(run.master);
  if (WIFEXITED(waitStatus)) run.status = WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) run.signal = WTERMSIG(waitStatus);
  if (!run.io.empty()) {
    run.out = readBytes(run.io + "/out");
    run.err = readBytes(run.io + "/err");
    std::error_code ignored;
    std::filesystem::remove_all(run.io, ignored);
  }
  run.pid = -1;
  run.ended = std::chrono::steady_clock::now();
}

}  // namespace runs

// How many runs go at once: four for each core this process may run on (most of a run is the
// door waiting). All at once, on a machine of two cores under the sanitizers, runs starved of the
// processor went past their time bound.
inline std::size_t runsAtOnce() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  const int cores = ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 8;
  return 4 * static_cast<std::size_t>(std::max(cores, 1));
}

// Runs `count` runs, many at once: `prepare(i)` makes the i-th (its game directory written) just
// before it starts, a few at a time between the passes that answer the running ones.
inline void runAll(std::size_t count, const std::function<ProgramRun*(std::size_t)>& prepare) {
  using namespace runs;
  constexpr std::size_t kStartsPerPass = 8;
  const std::size_t atOnce = runsAtOnce();
  std::vector<ProgramRun*> active;
  std::size_t next = 0;
  while (next < count || !active.empty()) {
    for (std::size_t n = 0; n < kStartsPerPass && next < count && active.size() < atOnce; ++n) {
      ProgramRun& run = *prepare(next++);
      run.started = std::chrono::steady_clock::now();
      if (run.mode == RunMode::Visit) {
        startVisit(run);
      } else {
        startProcess(run);
      }
      active.push_back(&run);
    }
    std::vector<pollfd> fds;
    for (ProgramRun* run : active) {
      if (run->caller >= 0) fds.push_back({run->caller, POLLIN, 0});
      if (run->master >= 0) fds.push_back({run->master, POLLIN, 0});
    }
    ::poll(fds.data(), fds.size(), next < count && active.size() < atOnce ? 0 : 20);
    for (ProgramRun* run : active) {
      // The console first: the door writes there first, so what the caller was sent before a
      // prompt on the console has arrived when it is read.
      if (run->master >= 0 && !drain(run->master, run->console)) closeFd(run->master);
      if (run->caller >= 0 && !drain(run->caller, run->received)) closeFd(run->caller);
      if (run->mode == RunMode::Visit) {
        hurrySysopPauses(*run);
        answer(*run);
      }
    }
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(active, [&](ProgramRun* run) {
      int status = 0;
      if (run->pid <= 0) {  // it could not be started
        finish(*run, 0);
        run->status = -1;
        return true;
      }
      if (::waitpid(run->pid, &status, WNOHANG) == run->pid) {
        finish(*run, status);
        return true;
      }
      if (now - run->started > kBound) {
        run->hung = true;
        ::kill(run->pid, SIGKILL);
        ::waitpid(run->pid, &status, 0);
        finish(*run, 0);
        run->status = -1;
        return true;
      }
      return false;
    });
  }
}

}  // namespace qz::test
