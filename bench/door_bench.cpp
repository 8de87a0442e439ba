// Measures a door built on the framework, talking to it as its caller over a socketpair: the
// CPU it uses waiting at a prompt, the time from a caller's byte to its echo, and the time from
// exec to the first byte of its opening screen. Usage: door_bench DOOR GAME_DIR IDLE_SECONDS
// (GAME_DIR holds qzlotto.cfg and its drop file; the door is started as DOOR qzlotto.cfg FD).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

double nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Door {
  pid_t pid = -1;
  int fd = -1;  // the caller's end
  std::string received;

  // Starts the door without a controlling terminal (no sysop console) on a socketpair.
  Door(const char* program, const char* dir) {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) std::exit(2);
    pid = fork();
    if (pid == 0) {
      setsid();
      dup2(sv[1], 0);
      dup2(sv[1], 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      close(sv[0]);
      close(sv[1]);
      if (chdir(dir) != 0) _exit(98);
      execl(program, program, "qzlotto.cfg", "FD", static_cast<char*>(nullptr));
      _exit(97);
    }
    close(sv[1]);
    fd = sv[0];
  }

  // Reads until `text` is in what came after `from`; false after 10 s.
  bool until(const std::string& text, std::size_t from = 0) {
    const double deadline = nowMs() + 10000;
    while (received.find(text, from) == std::string::npos) {
      const double left = deadline - nowMs();
      if (left <= 0 || !readSome(static_cast<int>(left))) return false;
    }
    return true;
  }

  bool readSome(int timeoutMs) {
    pollfd pfd{fd, POLLIN, 0};
    if (poll(&pfd, 1, timeoutMs) <= 0) return false;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    received.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  void send(char c) {
    while (write(fd, &c, 1) != 1) {
    }
  }

  // Hangs up and waits for the door to give the line back.
  void end() {
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
  }
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Nanoseconds on the CPU (schedstat), and voluntary context switches: the door's wake-ups.
struct CpuSample {
  double cpuNs = 0;
  long wakeups = 0;
};

CpuSample sample(pid_t pid) {
  CpuSample s;
  std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
  sched >> s.cpuNs;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) s.wakeups = std::atol(line.c_str() + 24);
  }
  return s;
}

int fail(const char* what) {
  std::fprintf(stderr, "door_bench: %s\n", what);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return fail("usage: door_bench DOOR GAME_DIR IDLE_SECONDS");
  const char* program = argv[1];
  const char* dir = argv[2];
  const int idleSeconds = std::atoi(argv[3]);
  signal(SIGPIPE, SIG_IGN);
  int status = 0;

  // (c) exec to the first byte of the opening screen.
  std::vector<double> starts;
  for (int run = 0; run < 25; ++run) {
    const double t0 = nowMs();
    Door door(program, dir);
    if (!door.readSome(10000)) return fail("the door sent nothing");
    starts.push_back(nowMs() - t0);
    door.end();
  }
  const double start = median(starts);

  // (b) a caller's byte to its echo.
  std::vector<double> echoes;
  {
    Door door(program, dir);
    if (!door.until("Say: ")) return fail("no prompt");
    for (int i = 0; i < 600; ++i) {
      if (i % 30 == 29) {
        const std::size_t mark = door.received.size();
        door.send('\r');
        if (!door.until("Say: ", mark)) return fail("no prompt after Enter");
        continue;
      }
      const char c = static_cast<char>('a' + i % 26);
      const std::size_t mark = door.received.size();
      const double t0 = nowMs();
      door.send(c);
      if (!door.until(std::string(1, c), mark)) return fail("no echo");
      echoes.push_back(nowMs() - t0);
    }
    door.end();
  }
  const double echo = median(echoes);

  // (a) waiting at a prompt.
  Door door(program, dir);
  if (!door.until("Say: ")) return fail("no prompt");
  usleep(200000);
  const CpuSample before = sample(door.pid);
  sleep(static_cast<unsigned>(idleSeconds));
  const CpuSample after = sample(door.pid);
  door.end();
  const double cpuPercent = (after.cpuNs - before.cpuNs) / (idleSeconds * 1e9) * 100;
  const double wakeupsPerSecond = static_cast<double>(after.wakeups - before.wakeups) / idleSeconds;

  std::printf(
      "waiting at a prompt for %d s: %.4f%% of one core, %.2f wake-ups a second "
      "(goal: under 0.01%%, at most 1 a second)\n",
      idleSeconds, cpuPercent, wakeupsPerSecond);
  std::printf(
      "a caller's byte to its echo over a socketpair: median %.3f ms of %zu "
      "(goal: under 1 ms)\n",
      echo, echoes.size());
  std::printf(
      "exec to the first byte of the opening screen: median %.2f ms of %zu "
      "(goal: under 20 ms)\n",
      start, starts.size());
  if (!(cpuPercent < 0.01 && wakeupsPerSecond <= 1.05)) {
    std::printf("goal missed: the waiting door\n");
    status = 1;
  }
  if (!(echo < 1)) {
    std::printf("goal missed: the echo\n");
    status = 1;
  }
  if (!(start < 20)) {
    std::printf("goal missed: the opening screen\n");
    status = 1;
  }
  return status;
}
