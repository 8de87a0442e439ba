// The nightly run and the reset, each killed before the n-th call of every system call that
// changes a file, for every n, on a fixture with history and a few thousand tickets; and the
// same runs given ENOSPC or EIO at each write and EIO at each fsync, and EIO at each open for
// reading, read, pread and stat of a file of the game directory (strace's fault injection, on
// the real binary). A rerun after a kill must leave the directory byte for byte as one
// uninterrupted run, or two (the killed run finished, then the next), with the same seed and
// clock. A fault must end the run with status 1 and one line naming a file, every file as it
// was (a bulletin that cannot be written only costs that bulletin), and a rerun makes one run.
// After each killed night a door also appends a ticket (which takes the game lock first): it is
// never lost and never counted twice. A read that fails is never taken for a missing file: the
// run is then the whole night (a failed look that changed nothing) or nothing, as for a write.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "fault_helpers.h"
#include "nightly_process.h"

namespace qz::test {
namespace {

using Files = std::map<std::string, std::string>;
using fault::ExecArgs;

const std::string kFixtures = QZ_FIXTURES;
constexpr int kTickets = 3000;
constexpr const char* kResetInput = "1\n\n4\n";

// The calls that change a file, and the ones the run makes on the way (all opens count).
const std::vector<std::string> kChangingCalls = {"openat", "write",  "pwrite64", "rename",
                                                 "link",   "unlink", "unlinkat", "mkdir",
                                                 "rmdir",  "fsync",  "ftruncate"};
// The calls that read a file or look at it (stat, lstat and fstat are newfstatat here).
const std::vector<std::string> kReadingCalls = {"openat", "read", "pread64", "newfstatat"};

std::string findStrace() {
  for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
    const std::string path = std::string(dir) + "/strace";
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

// A folder of its own for one run, not the current directory: runs go on side by side. In
// memory where there is a file system there (/dev/shm): a kill or a failed call means the same
// there, and its syncs do not wait for a disk.
class Scratch {
 public:
  Scratch() {
    static const std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/qzkill-XXXXXX";
    path_ = ::mkdtemp(pattern.data());
    std::filesystem::create_directory(game());
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::string game() const { return path_ + "/game"; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct Outcome {
  int status = -1;  // the wait status
  std::string err;
};

// Runs `argv` in `dir` with `input` on stdin, stdout to /dev/null and stderr to a file of
// `scratch`.
Outcome run(const Scratch& scratch, const std::string& dir, std::vector<std::string> argv,
            const std::vector<std::string>& env, const std::string& input = "") {
  const std::string in = scratch.file("in");
  const std::string err = scratch.file("err");
  { std::ofstream(in, std::ios::binary) << input; }
  ExecArgs args(std::move(argv), env);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const pid_t pid = fault::spawnWith(args, dir, actions);
  Outcome outcome;
  outcome.status = pid > 0 ? fault::waitChild(pid, 60000) : -1;
  outcome.err = readBytes(err);
  return outcome;
}

const std::vector<std::string> kRunEnv = {kNightSeed, kNightClock};
// A traced run: LeakSanitizer cannot run under strace.
const std::vector<std::string> kTracedEnv = {kNightSeed, kNightClock,
                                             "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};

std::vector<std::string> qzlotto(const std::string& mode) {
  return {QZ_BINARY, mode};
}

std::string inputOf(const std::string& mode) {
  return mode == "UTILITY" ? kResetInput : "";
}

// A night with history (yesterday's results, the day files, the logs) and thousands of tickets.
void writeFixture(const std::string& dir) {
  copyFiles(kFixtures + "/nightly/winners/before", dir);
  std::string tickets = readBytes(dir + "/tickets.dat");
  for (const auto& t : fault::generateTickets(kTickets, 49, 12)) tickets += fault::ticketLine(t);
  std::ofstream(dir + "/tickets.dat", std::ios::binary) << tickets;
}

// How the directory differs from `expected`: the names of the files that differ.
std::string differences(const Files& actual, const Files& expected) {
  std::string text;
  for (const auto& [name, bytes] : expected) {
    auto found = actual.find(name);
    if (found == actual.end()) {
      text += " missing:" + name;
    } else if (found->second != bytes) {
      text += " differs:" + name;
    }
  }
  for (const auto& [name, bytes] : actual) {
    if (expected.count(name) == 0) text += " extra:" + name;
  }
  return text;
}

bool oneLine(const std::string& text) {
  return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

// The reference directories: the fixture, one run and two, and for the night the same with a
// door's ticket appended after the first run's start (before it, or between the two runs).
struct References {
  Files before, once, twice, onceWithLate, twiceWithLate;
};

const std::vector<std::string> kLateTicket = {QZ_TOOL_gamedata_append_tickets, "LATE", "1"};

References referencesFor(const std::string& mode) {
  References refs;
  auto make = [&](const std::vector<std::vector<std::string>>& steps) {
    Scratch scratch;
    writeFixture(scratch.game());
    for (const auto& step : steps) {
      const Outcome done = run(scratch, scratch.game(), step, kRunEnv, inputOf(mode));
      EXPECT_EQ(exitCode(done.status), 0) << step[0] << " " << done.err;
    }
    return gameFiles(scratch.game());
  };
  const auto once = qzlotto(mode);
  refs.before = make({});
  refs.once = make({once});
  refs.twice = make({once, once});
  if (mode == "LOTTO") {
    refs.onceWithLate = make({kLateTicket, once});
    refs.twiceWithLate = make({once, kLateTicket, once});
  }
  return refs;
}

// For each call, the n of each of its calls in a clean run that changes a file: every n, but of
// the opens only those for writing; and whether it was made on a file (the sanitizers write to a
// pipe of their own, which must not fail).
struct CallPoint {
  int n;
  bool onFile;
};
using CallPoints = std::map<std::string, std::vector<CallPoint>>;

// Whether an open's flags are for writing.
bool opensForWriting(const std::string& line) {
  return line.find("O_WRONLY") != std::string::npos || line.find("O_RDWR") != std::string::npos ||
         line.find("O_CREAT") != std::string::npos;
}

// The calls of a clean run traced for `calls`: the n of each that `keep` keeps, given its name,
// its line and the run's scratch folder.
using KeepCall = std::function<std::optional<CallPoint>(const std::string& call, int n,
                                                        const std::string& line, const Scratch&)>;

CallPoints tracedPoints(const std::string& strace, const std::string& mode,
                        const std::vector<std::string>& traced, const KeepCall& keep) {
  Scratch scratch;
  writeFixture(scratch.game());
  std::string calls;
  for (const auto& call : traced) calls += (calls.empty() ? "" : ",") + call;
  const std::string log = scratch.file("log");
  run(scratch, scratch.game(),
      {strace, "-f", "-qq", "-y", "-o", log, "-e", "trace=" + calls, "--", QZ_BINARY, mode},
      kTracedEnv, inputOf(mode));
  std::map<std::string, int> made;
  CallPoints points;
  std::istringstream lines(readBytes(log));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string pid, call;
    fields >> pid >> call;
    call = call.substr(0, call.find('('));
    if (std::find(traced.begin(), traced.end(), call) == traced.end()) continue;
    const int n = ++made[call];
    if (const auto point = keep(call, n, line, scratch)) points[call].push_back(*point);
  }
  return points;
}

CallPoints callPoints(const std::string& strace, const std::string& mode) {
  return tracedPoints(
      strace, mode, kChangingCalls,
      [](const std::string& call, int n, const std::string& line,
         const Scratch& scratch) -> std::optional<CallPoint> {
        if (call == "openat" && !opensForWriting(line)) return std::nullopt;
        // Only the run's own files can fail it: a sanitizer's runtime writes files of its own
        // (in /tmp) and goes on whatever their writes return.
        const std::string ownFiles = scratch.file("");
        const std::size_t fd = line.find('(') + 1;
        return CallPoint{n, line.compare(line.find('<', fd) + 1, ownFiles.size(), ownFiles) == 0};
      });
}

// Whether a traced call is on a file of the game directory `game`: the file of its descriptor,
// or the path it names (a relative one is in the game directory, the current one).
bool onGameFile(const std::string& line, const std::string& game) {
  const std::size_t args = line.find('(');
  if (args == std::string::npos) return false;
  const std::size_t comma = line.find(", \"", args);
  const std::size_t close = line.find('>', args);
  if (comma != std::string::npos && comma < line.find(')', args) && line[comma + 3] == '/') {
    return line.compare(comma + 3, game.size() + 1, game + "/") == 0 ||
           line.compare(comma + 3, game.size() + 1, game + "\"") == 0;
  }
  const std::size_t open = line.find('<', args);
  if (open == std::string::npos || close == std::string::npos || open > close) return false;
  const std::string path = line.substr(open + 1, close - open - 1);
  return path == game || path.starts_with(game + "/");
}

// For each reading call, the n of each of its calls in a clean run that reads or looks at a file
// of the game directory: opens for reading only, every read, pread and stat.
CallPoints readPoints(const std::string& strace, const std::string& mode) {
  return tracedPoints(strace, mode, kReadingCalls,
                      [](const std::string& call, int n, const std::string& line,
                         const Scratch& scratch) -> std::optional<CallPoint> {
                        if (call == "openat" && opensForWriting(line)) return std::nullopt;
                        if (!onGameFile(line, scratch.game())) return std::nullopt;
                        return CallPoint{n, true};
                      });
}

enum class Fault { Kill, NoSpace, IoError, ReadError };

struct Case {
  std::string call;
  int n = 0;
  Fault fault = Fault::Kill;
  std::string name() const {
    static const char* kFaults[] = {"SIGKILL", "ENOSPC", "EIO", "EIO reading"};
    return std::string(kFaults[static_cast<int>(fault)]) + " at " + call + " #" + std::to_string(n);
  }
};

// The file the faulted call was made on, from strace's -y output: "write(5</path/to/file>, ...".
std::string faultedFile(const std::string& log) {
  const std::size_t injected = log.find("(INJECTED)");
  if (injected == std::string::npos) return {};
  const std::size_t start = log.rfind('\n', injected) + 1;
  const std::size_t open = log.find('<', start);
  if (open == std::string::npos || open > injected) return {};
  return log.substr(open + 1, log.find_first_of("<>", open + 1) - open - 1);
}

bool isBulletin(const std::string& path) {
  const std::string name = path.substr(path.rfind('/') + 1);
  return name == "colour.bul" || name == "mono.bul" || name.starts_with(".qzlotto-bulletin-");
}

class KillPoints {
 public:
  KillPoints(std::string strace, std::string mode)
      : strace_(std::move(strace)), mode_(std::move(mode)), refs_(referencesFor(mode_)) {}

  std::vector<Case> cases(const CallPoints& points, const CallPoints& reads) const {
    std::vector<Case> all;
    for (const auto& [call, ns] : reads) {
      for (const CallPoint& p : ns) all.push_back({call, p.n, Fault::ReadError});
    }
    for (const auto& [call, ns] : points) {
      for (const CallPoint& p : ns) {
        all.push_back({call, p.n, Fault::Kill});
        if (!p.onFile) continue;
        if (call == "write" || call == "pwrite64") all.push_back({call, p.n, Fault::NoSpace});
        if (call == "write" || call == "pwrite64" || call == "fsync") {
          all.push_back({call, p.n, Fault::IoError});
        }
      }
    }
    return all;
  }

  // What was wrong with the case; empty when nothing was.
  std::string check(const Case& c) const {
    Scratch scratch;
    writeFixture(scratch.game());
    const std::string log = scratch.file("log");
    const std::string action = c.fault == Fault::Kill      ? "signal=KILL"
                               : c.fault == Fault::NoSpace ? "error=ENOSPC"
                                                           : "error=EIO";
    if (c.fault == Fault::ReadError) {
      const Outcome failed =
          run(scratch, scratch.game(),
              {strace_, "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + c.call, "-e",
               "inject=" + c.call + ":" + action + ":when=" + std::to_string(c.n), "--", QZ_BINARY,
               mode_},
              kTracedEnv, inputOf(mode_));
      return afterReadError(scratch, failed);
    }
    const Outcome faulted =
        run(scratch, scratch.game(),
            {strace_, "-f", "-qq", "-y", "-o", log, "-e", "trace=" + c.call, "-e",
             "inject=" + c.call + ":" + action + ":when=" + std::to_string(c.n), "--", QZ_BINARY,
             mode_},
            kTracedEnv, inputOf(mode_));
    return c.fault == Fault::Kill ? afterKill(scratch, faulted)
                                  : afterError(scratch, c, faulted, faultedFile(readBytes(log)));
  }

 private:
  std::string afterKill(const Scratch& scratch, const Outcome& killed) const {
    if (!WIFSIGNALED(killed.status) || WTERMSIG(killed.status) != SIGKILL) {
      return "the run was not killed: " + killed.err;
    }
    const bool door = mode_ == "LOTTO";
    if (door) {
      const Outcome late = run(scratch, scratch.game(), kLateTicket, kRunEnv);
      if (exitCode(late.status) != 0) return "the door's append failed: " + late.err;
    }
    const Outcome rerun = run(scratch, scratch.game(), qzlotto(mode_), kRunEnv, inputOf(mode_));
    if (exitCode(rerun.status) != 0) return "the rerun failed: " + rerun.err;
    if (!rerun.err.empty() &&
        !(oneLine(rerun.err) && rerun.err.find(" was interrupted") != std::string::npos)) {
      return "the rerun said: " + rerun.err;
    }
    const Files now = gameFiles(scratch.game());
    const Files& once = door ? refs_.onceWithLate : refs_.once;
    const Files& twice = door ? refs_.twiceWithLate : refs_.twice;
    if (now != once && now != twice) {
      return "after the rerun, unlike one run:" + differences(now, once) +
             "; unlike two:" + differences(now, twice);
    }
    return leftovers(scratch);
  }

  std::string afterError(const Scratch& scratch, const Case& c, const Outcome& failed,
                         const std::string& file) const {
    const std::string error = c.fault == Fault::NoSpace ? "Disk Full" : "Device I/O Error";
    const Files now = gameFiles(scratch.game());
    if (file.empty() || file == "/dev/null") {  // past the last call, or the local screen
      if (exitCode(failed.status) != 0 || now != refs_.once) {
        return "a fault on " + (file.empty() ? "no file" : file) + " changed the run: status " +
               std::to_string(failed.status) + " " + failed.err + differences(now, refs_.once);
      }
      return leftovers(scratch);
    }
    if (exitCode(failed.status) != 1 || !oneLine(failed.err)) {
      return "on " + file + ": status " + std::to_string(failed.status) + ", said: " + failed.err;
    }
    if (isBulletin(file)) {
      // Everything else is done; the bulletin stays as it was.
      if (!failed.err.starts_with("qzlotto: bulletin not written: ") ||
          !failed.err.ends_with(" (" + error + ")\n")) {
        return "on " + file + " said: " + failed.err;
      }
      const std::string wrong = allButABulletin(now);
      if (!wrong.empty()) return "on " + file + ", " + wrong;
    } else {
      if (!failed.err.starts_with("qzlotto: " + error + ": ")) {
        return "on " + file + " said: " + failed.err;
      }
      if (now != refs_.before) return "on " + file + " changed:" + differences(now, refs_.before);
    }
    const std::string left = leftovers(scratch);
    if (!left.empty()) return "on " + file + ": " + left;
    const Outcome rerun = run(scratch, scratch.game(), qzlotto(mode_), kRunEnv, inputOf(mode_));
    const Files& expected = isBulletin(file) ? refs_.twice : refs_.once;
    const Files again = gameFiles(scratch.game());
    if (exitCode(rerun.status) != 0 || !rerun.err.empty() || again != expected) {
      return "on " + file + ", the rerun: " + rerun.err + differences(again, expected);
    }
    return {};
  }

  // A run given a read error: the whole night (the read's failure changed nothing it needed) or
  // nothing, with one line; a bulletin it could not read costs only that bulletin. A rerun then
  // makes the night.
  std::string afterReadError(const Scratch& scratch, const Outcome& failed) const {
    const Files now = gameFiles(scratch.game());
    const std::string left = leftovers(scratch);
    if (exitCode(failed.status) == 0) {
      if (now != refs_.once) return "status 0 but unlike one run:" + differences(now, refs_.once);
      // Only the journal's folder may stay, and the run says so.
      if (!left.empty() && !(left == "left .qzlotto-journal.done" && oneLine(failed.err) &&
                             failed.err.find("the next run removes it") != std::string::npos)) {
        return left + ", said: " + failed.err;
      }
      return left.empty() && !failed.err.empty() ? "status 0, said: " + failed.err : "";
    }
    if (exitCode(failed.status) != 1 || !oneLine(failed.err) ||
        !failed.err.starts_with("qzlotto: ")) {
      return "status " + std::to_string(failed.status) + ", said: " + failed.err;
    }
    if (!left.empty()) return left + ", said: " + failed.err;
    const bool bulletin = failed.err.starts_with("qzlotto: bulletin not written: ");
    if (bulletin) {
      const std::string wrong = allButABulletin(now);
      if (!wrong.empty()) return wrong + ", said: " + failed.err;
    } else if (now != refs_.before) {
      return "said " + failed.err + " and changed:" + differences(now, refs_.before);
    }
    const Outcome rerun = run(scratch, scratch.game(), qzlotto(mode_), kRunEnv, inputOf(mode_));
    const Files& expected = bulletin ? refs_.twice : refs_.once;
    const Files again = gameFiles(scratch.game());
    if (exitCode(rerun.status) != 0 || !rerun.err.empty() || again != expected) {
      return "after " + failed.err + " the rerun: " + rerun.err + differences(again, expected);
    }
    return {};
  }

  // What is wrong with a directory that should be as after one run but for one bulletin, which
  // is as it was; empty when nothing is.
  std::string allButABulletin(const Files& now) const {
    int kept = 0;
    std::set<std::string> names;
    for (const auto* files : {&refs_.once, &now}) {
      for (const auto& [name, bytes] : *files) names.insert(name);
    }
    auto same = [](const Files& a, const Files& b, const std::string& name) {
      return a.count(name) == b.count(name) && (a.count(name) == 0 || a.at(name) == b.at(name));
    };
    for (const auto& name : names) {
      const bool bulletin = name == "colour.bul" || name == "mono.bul";
      const bool asOnce = same(now, refs_.once, name);
      const bool asBefore = same(now, refs_.before, name);
      if (bulletin && asBefore && !asOnce) ++kept;
      if (!asOnce && !(bulletin && asBefore)) return name + " is wrong";
    }
    return kept == 1 ? "" : std::to_string(kept) + " bulletins kept";
  }

  // Anything a run left in the game directory besides its files.
  std::string leftovers(const Scratch& scratch) const {
    for (const auto& entry : std::filesystem::directory_iterator(scratch.game())) {
      if (!entry.is_regular_file()) return "left " + entry.path().filename().string();
    }
    return {};
  }

  std::string strace_;
  std::string mode_;
  References refs_;
};

// Every case, a few at a time; what went wrong, by case.
void runAll(const std::string& mode) {
  const std::string strace = findStrace();
  ASSERT_FALSE(strace.empty()) << "strace is needed (scripts/deps installs it)";
  const KillPoints points(strace, mode);
  const CallPoints calls = callPoints(strace, mode);
  ASSERT_GT(calls.count("rename"), 0u);
  const CallPoints reads = readPoints(strace, mode);
  ASSERT_GT(reads.count("read"), 0u);
  const std::vector<Case> cases = points.cases(calls, reads);
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::vector<std::string> failures;
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 2u, 6u);
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      for (std::size_t i = next++; i < cases.size(); i = next++) {
        const std::string wrong = points.check(cases[i]);
        if (wrong.empty()) continue;
        std::lock_guard lock(mutex);
        failures.push_back(cases[i].name() + ": " + wrong);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  std::cout << mode << ": " << cases.size() << " cases:";
  for (const auto& [call, ns] : calls) std::cout << " " << call << " " << ns.size();
  std::cout << "; reading:";
  for (const auto& [call, ns] : reads) std::cout << " " << call << " " << ns.size();
  std::cout << "\n";
  std::sort(failures.begin(), failures.end());
  for (std::size_t i = 0; i < failures.size() && i < 30; ++i) ADD_FAILURE() << failures[i];
  EXPECT_EQ(failures.size(), 0u);
}

TEST(FaultKillPoints, NightlyRunAtEveryCallThatChangesAFile) {
  runAll("LOTTO");
}

TEST(FaultKillPoints, ResetAtEveryCallThatChangesAFile) {
  runAll("UTILITY");
}

}  // namespace
}  // namespace qz::test
