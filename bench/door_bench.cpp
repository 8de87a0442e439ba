// Measures a door built on the framework, talking to it as its caller over a socketpair: the
// CPU it uses waiting at a prompt, the time from a caller's byte to its echo, and the time from
// exec to the first byte of its opening screen; then the game itself: idle at its menu with no
// watcher and with one, a byte's echo on the caller's line and on a watcher, and exec to the
// opening screen against a cat of the same bytes; last the door's memory and echo while a
// watcher sends keys as fast as it can.
// Usage: door_bench DOOR DOOR_DIR IDLE_SECONDS QZLOTTO GAME_DIR (each directory holds
// qzlotto.cfg and its drop file; the doors are started as DOOR qzlotto.cfg FD).
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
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

  // Starts the door without a controlling terminal (no sysop console) on a socketpair; `clock`,
  // when given, is its QZLOTTO_CLOCK.
  Door(const char* program, const char* dir, const char* arg = "qzlotto.cfg",
       const char* clock = nullptr) {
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
      if (clock != nullptr) setenv("QZLOTTO_CLOCK", clock, 1);
      if (arg == nullptr) {
        execl(program, program, "opening.bin", static_cast<char*>(nullptr));  // cat
      } else {
        execl(program, program, arg, "FD", static_cast<char*>(nullptr));
      }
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

// Connects to the one socket in DIR/.qzwatch and sends `request`; the descriptor, or -1.
int connectToDoor(const std::string& dir, const char* request) {
  std::string name;
  if (DIR* d = opendir((dir + "/.qzwatch").c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() > 5 && n.compare(n.size() - 5, 5, ".sock") == 0) name = n;
    }
    closedir(d);
  }
  const std::string path = dir + "/.qzwatch/" + name;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (name.empty() || path.size() >= sizeof addr.sun_path) return -1;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  const auto length = static_cast<ssize_t>(std::strlen(request));
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      write(fd, request, static_cast<std::size_t>(length)) != length) {
    close(fd);
    return -1;
  }
  return fd;
}

// A watcher of the door's console, as qzlotto WATCH speaks to it: connected to the one socket
// in DIR/.qzwatch, everything it is sent read and kept.
struct Watcher {
  int fd = -1;
  std::string received;

  // The door offers its console at its first wait: a moment after its prompt.
  explicit Watcher(const std::string& dir) {
    for (int attempt = 0; attempt < 200 && fd < 0; ++attempt) {
      if (attempt > 0) usleep(10000);
      fd = connectToDoor(dir, "WATCH\n");
    }
  }
  ~Watcher() {
    if (fd >= 0) close(fd);
  }
  bool readSome(int timeoutMs) {
    pollfd pfd{fd, POLLIN, 0};
    if (fd < 0 || poll(&pfd, 1, timeoutMs) <= 0) return false;
    char buf[16384];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    received.append(buf, static_cast<std::size_t>(n));
    return true;
  }
  bool until(const std::string& text, std::size_t from) {
    const double deadline = nowMs() + 10000;
    while (received.find(text, from) == std::string::npos) {
      const double left = deadline - nowMs();
      if (left <= 0 || !readSome(static_cast<int>(left))) return false;
    }
    return true;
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

// A status field of /proc/PID/status in kB (VmRSS, VmHWM).
long statusKb(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

int fail(const char* what) {
  std::fprintf(stderr, "door_bench: %s\n", what);
  return 2;
}

}  // namespace

// The CPU share and wake-ups a second of `pid` over `seconds`, while `during` runs every 100 ms
// (a watcher taking what it is sent).
void idleFigures(pid_t pid, int seconds, double& cpuPercent, double& wakeups,
                 const std::function<void()>& during = {}) {
  const CpuSample before = sample(pid);
  const double end = nowMs() + seconds * 1e3;
  while (nowMs() < end) {
    if (during) {
      during();
    }
    usleep(100000);
  }
  const CpuSample after = sample(pid);
  cpuPercent = (after.cpuNs - before.cpuNs) / (seconds * 1e9) * 100;
  wakeups = static_cast<double>(after.wakeups - before.wakeups) / seconds;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A caller's bytes echoed at the test door's prompt, 300 of them (an Enter every 30th, not
// timed); false when the door stopped answering.
bool echoTimes(Door& door, std::vector<double>& lineEchoes, Watcher* watcher,
               std::vector<double>* watchEchoes) {
  for (int i = 0; i < 300; ++i) {
    const std::size_t mark = door.received.size();
    const std::size_t watchMark = watcher != nullptr ? watcher->received.size() : 0;
    if (i % 30 == 29) {
      door.send('\r');
      if (!door.until("Say: ", mark)) return false;
      if (watcher != nullptr && !watcher->until("Say: ", watchMark)) return false;
      continue;
    }
    const char c = static_cast<char>('a' + i % 26);
    const double t0 = nowMs();
    door.send(c);
    if (!door.until(std::string(1, c), mark)) return false;
    lineEchoes.push_back(nowMs() - t0);
    if (watcher == nullptr) continue;
    if (!watcher->until(std::string(1, c), watchMark)) return false;
    watchEchoes->push_back(nowMs() - t0);
  }
  return true;
}

// (g) The test door while a watcher sends Ctrl-A as fast as it can (and reads nothing): the
// door's peak memory over its memory before, and the caller's echo meanwhile. Its status.
int floodFigures(const char* echoDoor, const std::string& echoDir) {
  Door door(echoDoor, echoDir.c_str());
  if (!door.until("Say: ")) return fail("no prompt");
  {
    Watcher probe(echoDir);  // the door offers its console at its first wait
    if (probe.fd < 0 || !probe.until("Say: ", 0)) return fail("no watch of the test door");
  }
  usleep(200000);
  const long idleKb = statusKb(door.pid, "VmHWM");
  const pid_t flooder = fork();
  if (flooder == 0) {
    Watcher watcher(echoDir);
    const std::string keys(65536, '\x01');
    while (watcher.fd >= 0 && write(watcher.fd, keys.data(), keys.size()) > 0) {
    }
    _exit(0);
  }
  usleep(1000000);
  std::vector<double> echoes;
  const bool answered = echoTimes(door, echoes, nullptr, nullptr);
  const long peakKb = statusKb(door.pid, "VmHWM");
  kill(flooder, SIGKILL);
  waitpid(flooder, nullptr, 0);
  door.end();
  if (!answered || echoes.empty()) return fail("no echo while a watcher sends keys");
  const double overMb = (peakKb - idleKb) / 1024.0;
  const double echo = median(echoes);
  std::printf(
      "a watcher sending keys as fast as it can: the door's peak memory %.2f MB over idle "
      "(%.1f MB, %.1f MB), a caller's byte to its echo median %.3f ms of %zu "
      "(goal: within 1 MB, under 1 ms)\n",
      overMb, idleKb / 1024.0, peakKb / 1024.0, echo, echoes.size());
  if (overMb <= 1 && echo < 1) return 0;
  std::printf("goal missed: the door beside a watcher's flood of keys\n");
  return 1;
}

// The game: idle at its menu, its echo on a watcher, its start against cat. Its status.
int gameFigures(const char* qzlotto, const std::string& dir, int idleSeconds, const char* echoDoor,
                const std::string& echoDir) {
  int status = 0;
  const char* menuMark = "\x1b[12;37f";
  // (d) idle at the menu, with no watcher and then with one attached.
  double cpuAlone = 0, wakeAlone = 0, cpuWatched = 0, wakeWatched = 0;
  {
    writeFile(dir + "/lptoday.dat", "JOHN NOBODY\r\n");
    Door door(qzlotto, dir.c_str());
    if (!door.until("Press")) return fail("the game sent no opening screen");
    door.send('\r');
    if (!door.until(menuMark)) return fail("no menu");
    usleep(300000);
    idleFigures(door.pid, idleSeconds, cpuAlone, wakeAlone);
    Watcher watcher(dir);
    if (watcher.fd < 0 || !watcher.until("HOME=Help", 0)) return fail("no watch of the game");
    usleep(300000);
    idleFigures(door.pid, idleSeconds, cpuWatched, wakeWatched, [&] { watcher.readSome(0); });
    door.end();
  }
  // (e) a byte's echo on the caller's line and on a watcher.
  std::vector<double> lineEchoes;
  std::vector<double> watchEchoes;
  {
    Door door(echoDoor, echoDir.c_str());
    if (!door.until("Say: ")) return fail("no prompt");
    Watcher watcher(echoDir);
    if (watcher.fd < 0 || !watcher.until("Say: ", 0)) return fail("no watch of the test door");
    if (!echoTimes(door, lineEchoes, &watcher, &watchEchoes)) return fail("no echo");
    door.end();
  }
  // (f) exec to the opening screen's first byte, the game and a cat of the same bytes, in turns.
  std::string opening;
  {
    writeFile(dir + "/lptoday.dat", "JOHN NOBODY\r\n");
    Door door(qzlotto, dir.c_str());
    if (!door.until("Press")) return fail("the game sent no opening screen");
    opening = door.received;
    door.end();
  }
  writeFile(dir + "/opening.bin", opening);
  // Each start follows the same file write (the caller's record of today put back, which a
  // visit changes; a file written just before a start slows that start too), and the two take
  // turns at going first.
  const auto startToFirstByte = [&dir](const char* program, const char* arg, double& ms) {
    writeFile(dir + "/lptoday.dat", "JOHN NOBODY\r\n");
    const double t0 = nowMs();
    Door door(program, dir.c_str(), arg);
    const bool sent = door.readSome(10000);
    ms = nowMs() - t0;
    door.end();
    return sent;
  };
  std::vector<double> gameStarts;
  std::vector<double> catStarts;
  for (int run = 0; run < 101; ++run) {
    for (int turn = 0; turn < 2; ++turn) {
      double ms = 0;
      if ((run + turn) % 2 == 0) {
        if (!startToFirstByte(qzlotto, "qzlotto.cfg", ms)) return fail("the game sent nothing");
        gameStarts.push_back(ms);
      } else {
        if (!startToFirstByte("/bin/cat", nullptr, ms)) return fail("cat sent nothing");
        catStarts.push_back(ms);
      }
    }
  }
  const double gameStart = median(gameStarts);
  const double catStart = median(catStarts);
  const double lineEcho = median(lineEchoes);
  const double watchEcho = median(watchEchoes);

  std::printf(
      "game idle at its menu for %d s, no watcher: %.5f%% of one core, %.3f wake-ups a second "
      "(goal: at most 0.002%%, at most 0.1 a second)\n",
      idleSeconds, cpuAlone, wakeAlone);
  std::printf(
      "game idle at its menu for %d s, one watcher: %.5f%% of one core, %.3f wake-ups a second "
      "(goal: at most 0.002%%, at most 0.1 a second)\n",
      idleSeconds, cpuWatched, wakeWatched);
  std::printf(
      "a caller's byte to its echo with a watcher attached: on the line median %.3f ms, on the "
      "watcher median %.3f ms of %zu (goal: under 1 ms)\n",
      lineEcho, watchEcho, watchEchoes.size());
  std::printf(
      "exec to the game's opening screen against cat of the same bytes: %.2fx (%.2f ms / %.2f ms, "
      "medians of %zu) (goal: within 1.5x)\n",
      gameStart / catStart, gameStart, catStart, gameStarts.size());
  for (double cpu : {cpuAlone, cpuWatched}) {
    if (!(cpu <= 0.002)) status = 1;
  }
  for (double w : {wakeAlone, wakeWatched}) {
    if (!(w <= 0.1)) status = 1;
  }
  if (!(lineEcho < 1 && watchEcho < 1)) status = 1;
  if (!(gameStart <= 1.5 * catStart)) status = 1;
  if (status != 0) std::printf("goal missed: the game\n");
  return status;
}

// Milliseconds from a status request (what qzlotto WHO asks) to its whole answer; -1 when none
// came within 5 s or the door closed the connection first.
double statusAnswerMs(const std::string& dir) {
  const double t0 = nowMs();
  const int fd = connectToDoor(dir, "STATUS\n");
  if (fd < 0) return -1;
  std::string answer;
  double ms = -1;
  while (nowMs() - t0 < 5000) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[512];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    answer.append(buf, static_cast<std::size_t>(n));
    if (answer.find('\n') != std::string::npos) {
      ms = nowMs() - t0;
      break;
    }
  }
  close(fd);
  return ms;
}

// The worst of `values`, an unanswered request (-1) counting as the 5 s it was waited for.
double worstOf(const std::vector<double>& values) {
  double worst = 0;
  for (double v : values) worst = std::max(worst, v < 0 ? 5000.0 : v);
  return worst;
}

// The waits of the door, on clocks made faster so that idle minutes take seconds: (g) a key
// pressed after each idle second from 45 to 120 (every `step`th) at the test door, its clock 100
// times as fast, to its echo; (h) a status request during the game's idle line refresh (idle 49
// to 57 s, every quarter of a second) and during a Delay (the 2 units after "File not found!"),
// its clock 10 times as fast. Real milliseconds throughout. The status.
int waitFigures(const char* echoDoor, const std::string& echoDir, int step, const char* qzlotto,
                const std::string& dir) {
  constexpr int kEchoFast = 100;
  constexpr int kGameFast = 10;
  double worstEcho = 0;
  int worstEchoAt = 0;
  int echoes = 0;
  {
    const std::string clock = "2026-12-21 06:28:50 x" + std::to_string(kEchoFast);
    Door door(echoDoor, echoDir.c_str(), "qzlotto.cfg", clock.c_str());
    if (!door.until("Say: ")) return fail("no prompt");
    for (int idle = 45, typed = 0; idle <= 120; idle += step, ++typed) {
      if (typed == 30) {
        const std::size_t mark = door.received.size();
        door.send('\r');
        if (!door.until("Say: ", mark)) return fail("no prompt after Enter");
        typed = 0;
      }
      // Half a second of the door's clock past the idle second.
      usleep(static_cast<useconds_t>((idle * 1000 + 500) * 1000 / kEchoFast));
      const char c = static_cast<char>('a' + idle % 26);
      const std::size_t mark = door.received.size();
      const double t0 = nowMs();
      door.send(c);
      if (!door.until(std::string(1, c), mark)) return fail("no echo after idleness");
      const double ms = nowMs() - t0;
      ++echoes;
      if (ms > worstEcho) {
        worstEcho = ms;
        worstEchoAt = idle;
      }
    }
    door.end();
  }
  std::vector<double> inRefresh;
  std::vector<double> inDelay;
  {
    const char* menuMark = "\x1b[12;37f";
    writeFile(dir + "/lptoday.dat", "JOHN NOBODY\r\n");
    const std::string clock = "2026-12-21 06:28:50 x" + std::to_string(kGameFast);
    Door door(qzlotto, dir.c_str(), "qzlotto.cfg", clock.c_str());
    if (!door.until("Press")) return fail("the game sent no opening screen");
    door.send('\r');
    if (!door.until(menuMark)) return fail("no menu");
    const double idleFrom = nowMs();
    for (int quarter = 49 * 4; quarter <= 57 * 4; ++quarter) {
      const double at = idleFrom + quarter * 250.0 / kGameFast;
      while (nowMs() < at) door.readSome(static_cast<int>(at - nowMs()) + 1);
      inRefresh.push_back(statusAnswerMs(dir));
    }
    // Without its quit screen the game says "File not found!" and waits Delay 2 before asking.
    const std::string quitScreen = dir + "/lot10.dat";
    if (std::rename(quitScreen.c_str(), (quitScreen + ".away").c_str()) != 0) {
      return fail("lot10.dat cannot be moved away");
    }
    for (int i = 0; i < 10; ++i) {
      const std::size_t mark = door.received.size();
      door.send('q');
      if (!door.until("File not found!", mark)) return fail("no File not found!");
      inDelay.push_back(statusAnswerMs(dir));
      if (!door.until("Are you sure", mark)) return fail("no quit question");
      door.send('N');
      if (!door.until(menuMark, mark)) return fail("no menu after N");
    }
    std::rename((quitScreen + ".away").c_str(), quitScreen.c_str());
    door.end();
  }
  const double worstRefresh = worstOf(inRefresh);
  const double worstDelay = worstOf(inDelay);
  std::printf(
      "a caller's key after 45 to 120 idle seconds to its echo on a socketpair (clock x%d): "
      "worst %.3f ms of %d, at idle second %d (goal: under 5 ms; 18.2 ms here while the refresh "
      "held a key)\n",
      kEchoFast, worstEcho, echoes, worstEchoAt);
  std::printf(
      "a status request (WHO) to its answer in the idle line refresh (clock x%d): worst %.3f ms "
      "of %zu (goal: under 100 ms)\n",
      kGameFast, worstRefresh, inRefresh.size());
  std::printf(
      "a status request (WHO) to its answer during a Delay (clock x%d): worst %.3f ms of %zu "
      "(goal: under 100 ms)\n",
      kGameFast, worstDelay, inDelay.size());
  int status = 0;
  if (!(worstEcho < 5)) {
    std::printf("goal missed: the echo after idleness\n");
    status = 1;
  }
  if (!(worstRefresh < 100 && worstDelay < 100)) {
    std::printf("goal missed: the status requests\n");
    status = 1;
  }
  return status;
}

int main(int argc, char** argv) {
  if (argc != 6) return fail("usage: door_bench DOOR DOOR_DIR IDLE_SECONDS QZLOTTO GAME_DIR");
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
  const int game = gameFigures(argv[4], argv[5], idleSeconds, program, dir);
  if (game > 1) return game;
  // A quick look samples every fifth idle second.
  const int waits = waitFigures(program, dir, idleSeconds < 60 ? 5 : 1, argv[4], argv[5]);
  if (waits > 1) return waits;
  const int flood = floodFigures(program, dir);
  if (flood > 1) return flood;
  return std::max({status, game, waits, flood});
}
