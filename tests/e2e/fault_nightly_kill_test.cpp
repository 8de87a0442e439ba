// The nightly run killed with SIGKILL at random moments, on a game directory of thousands of
// tickets: every game file is then as it was before the run or as a complete run leaves it
// (the same seed and frozen clock), never torn — but for a log the kill caught while the night's
// lines were being written onto its end, which the next run finishes — and a rerun leaves the
// directory as one night or as two (the killed run finished, then the next), with every ticket
// counted once. Half of the
// kills come at a random time, half just after a random one of the run's file replacements, so
// that every step is hit.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string_view>

#include "fault_helpers.h"
#include "nightly_process.h"
#include "storage/files.h"

namespace qz::test {
namespace {

using namespace fault;
using Files = std::map<std::string, std::string>;

const std::string kSentinelLine = "\"Nobody\",0,0,0,0,0,0,0,0,0,0\r\n";

bool isTemporary(const std::string& name) {
  return name.starts_with(".qzlotto-") && name.ends_with(".tmp");
}

Files gameFilesOnly(const Files& files) {
  Files game;
  for (const auto& [name, bytes] : files) {
    if (!isTemporary(name)) game[name] = bytes;
  }
  return game;
}

// The fixture of a night with winners, and thousands of generated tickets after its own.
void writeFixture(const TempDir& dir) {
  copyFiles(std::string(QZ_FIXTURES) + "/nightly/winners/before", dir.path());
  std::string tickets = dir.read("tickets.dat");
  for (const Ticket& t : generateTickets(envCount("QZ_FAULT_TICKETS", 10000), 49, 11)) {
    tickets += ticketLine(t);
  }
  dir.write("tickets.dat", tickets);
}

// A run of LOTTO that can be killed: the same environment as runQzlotto's.
class KillableRun {
 public:
  explicit KillableRun(const std::string& dir)
      : watch_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
        args_({QZ_BINARY, "LOTTO"}, {kNightSeed, kNightClock}) {
    ::inotify_add_watch(watch_, dir.c_str(), IN_MOVED_TO | IN_DELETE);
    start_ = SteadyClock::now();
    pid_ = spawnProgram(args_, dir);
  }
  ~KillableRun() {
    if (!ended_) finish();
    ::close(watch_);
  }
  // Waits until the run has replaced or deleted `count` game files (or ended).
  void awaitReplacements(int count) {
    while (replacements_ < count && !ended()) countEvents(1);
  }
  void awaitMillis(double ms) {
    while (!ended() &&
           std::chrono::duration<double, std::milli>(SteadyClock::now() - start_).count() < ms) {
      ::usleep(50);
    }
  }
  void kill() {
    if (!ended_) ::kill(pid_, SIGKILL);
  }
  int finish() {
    if (!ended_) {
      status_ = waitChild(pid_, 30000);
      end_ = SteadyClock::now();
      ended_ = true;
    }
    countEvents(0);
    return status_;
  }
  int replacements() const { return replacements_; }
  double millis() const { return std::chrono::duration<double, std::milli>(end_ - start_).count(); }

 private:
  bool ended() {
    if (ended_) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      status_ = status;
      end_ = SteadyClock::now();
    }
    return ended_;
  }
  void countEvents(int timeoutMs) {
    pollfd p{watch_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return;
    alignas(inotify_event) char buf[4096];
    ssize_t n = 0;
    while ((n = ::read(watch_, buf, sizeof buf)) > 0) {
      for (char* at = buf; at < buf + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->len > 0 && !isTemporary(event->name)) ++replacements_;
        at += sizeof(inotify_event) + event->len;
      }
    }
  }

  int watch_;
  ExecArgs args_;
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = -1;
  int replacements_ = 0;
  SteadyClock::time_point start_;
  SteadyClock::time_point end_;
};

enum class State { Old, New, OldWithSentinel, Appending, Other };

std::string_view withoutCtrlZ(std::string_view text) {
  while (!text.empty() && text.back() == '\x1a') text.remove_suffix(1);
  return text;
}

// A file's state after a kill: its content before the run (absent counts as content), after a
// complete run, or for tickets.dat the old tickets with the run's sentinel appended.
State stateOf(const std::string& name, const Files& now, const Files& before, const Files& after) {
  auto content = [&name](const Files& files) -> std::optional<std::string> {
    auto found = files.find(name);
    return found == files.end() ? std::nullopt : std::optional<std::string>(found->second);
  };
  const auto mine = content(now);
  if (mine == content(after)) return State::New;
  if (mine == content(before)) return State::Old;
  if (name == "tickets.dat" && mine && content(before) &&
      *mine == *content(before) + kSentinelLine) {
    return State::OldWithSentinel;
  }
  // A log with part of the night's lines: a write on its end cut short by the kill (a fatal
  // signal ends a write between two pages). The journal has it all and finishes it.
  const auto old = content(before);
  const auto full = content(after);
  if (mine && old && full && full->starts_with(withoutCtrlZ(*old))) {
    const std::string_view part = withoutCtrlZ(*mine);
    if (part.size() > withoutCtrlZ(*old).size() && full->starts_with(part)) {
      return State::Appending;
    }
  }
  return State::Other;
}

// The files a kill left other than as they were, with their state; "neither" is a fault.
std::string mixture(const Files& now, const Files& before, const Files& after) {
  std::set<std::string> names;
  for (const auto* files : {&before, &after}) {
    for (const auto& [name, bytes] : *files) names.insert(name);
  }
  std::string text;
  for (const auto& name : names) {
    switch (stateOf(name, now, before, after)) {
      case State::Old:
        break;
      case State::New:
        if (before.count(name) && after.count(name) && before.at(name) == after.at(name)) break;
        text += name + (after.count(name) ? " " : ":deleted ");
        break;
      case State::OldWithSentinel:
        text += name + ":old+sentinel ";
        break;
      case State::Appending:
        text += name + ":appending ";
        break;
      case State::Other:
        text += name + ":NEITHER ";
        break;
    }
  }
  return text.empty() ? "(nothing changed)" : "new: " + text;
}

std::set<std::string> temporaries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (isTemporary(entry.path().filename().string())) names.insert(entry.path().filename());
  }
  return names;
}

TEST(FaultNightlyKill, EveryFileOldOrNewAndARerunCountsEveryTicketOnce) {
  Files before;
  Files after;
  Files twice;
  double completeMillis = 0;
  int completeReplacements = 0;
  {
    TempDir dir;
    writeFixture(dir);
    before = gameFiles(dir.path());
    KillableRun run(dir.path());
    ASSERT_EQ(exitCode(run.finish()), 0);
    completeMillis = run.millis();
    completeReplacements = run.replacements();
    after = gameFiles(dir.path());
    ASSERT_EQ(temporaries(dir.path()).size(), 0u);
    ASSERT_EQ(after.count("tickets.dat"), 0u);
  }
  {
    TempDir dir;  // the complete run is repeatable
    writeFixture(dir);
    ASSERT_EQ(runQzlotto("LOTTO").status, 0);
    ASSERT_TRUE(gameFiles(dir.path()) == after);
    ASSERT_EQ(runQzlotto("LOTTO").status, 0);
    twice = gameFiles(dir.path());
  }
  const int trials = envCount("QZ_FAULT_TRIALS", 32);
  const unsigned seed = static_cast<unsigned>(envCount("QZ_FAULT_SEED", 20261221));
  std::mt19937 random(seed);
  std::map<std::string, int> mixtures;
  std::map<std::string, int> rerunDiffers;  // how often a rerun's file is not the complete run's
  int leftTemporaries = 0;
  for (int trial = 0; trial < trials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial) + " of seed " + std::to_string(seed));
    TempDir dir;
    writeFixture(dir);
    {
      KillableRun run(dir.path());
      if (trial % 2 == 0) {
        run.awaitMillis(std::uniform_real_distribution<double>(0, completeMillis * 1.1)(random));
      } else {
        run.awaitReplacements(std::uniform_int_distribution<int>(0, completeReplacements)(random));
        ::usleep(std::uniform_int_distribution<unsigned>(0, 400)(random));
      }
      run.kill();
      run.finish();
    }
    const Files now = gameFiles(dir.path());
    const Files game = gameFilesOnly(now);
    const std::string mix = mixture(game, before, after);
    mixtures[mix] += 1;
    EXPECT_EQ(mix.find("NEITHER"), std::string::npos) << mix;
    for (const auto& [name, bytes] : game) {
      EXPECT_TRUE(before.count(name) || after.count(name)) << "unexpected " << name;
    }
    const auto left = temporaries(dir.path());
    leftTemporaries += static_cast<int>(left.size());
    const bool ticketsKept = game.count("tickets.dat") == 1;
    if (!ticketsKept) {
      // The tickets went only after every result and total had been written.
      for (const char* name : {"lnumw.txt", "lnumw.dat", "lstats.dat", "1day.dat", "lotto7.dat"}) {
        EXPECT_EQ(game.at(name), after.at(name)) << name << " after tickets.dat was deleted";
      }
    }
    ProcessResult rerun = runQzlotto("LOTTO");
    ASSERT_EQ(rerun.status, 0) << rerun.err << "after " << mix;
    const Files again = gameFiles(dir.path());
    for (const auto& [name, bytes] : after) {
      if (again.count(name) == 0 || again.at(name) != bytes) rerunDiffers[name] += 1;
    }
    EXPECT_EQ(again.count("tickets.dat"), 0u);
    for (const auto& name : temporaries(dir.path())) {
      EXPECT_TRUE(left.count(name)) << "the rerun left a temporary file of its own: " << name;
    }
    // Every ticket counted once: the killed run undone and the rerun the night, or the killed
    // run finished and the rerun the next night.
    const bool once = gameFilesOnly(again) == after;
    EXPECT_TRUE(once || gameFilesOnly(again) == twice) << mix << " " << rerun.err;
    if (ticketsKept && once) {
      EXPECT_TRUE(again.at("lnumw.txt") == after.at("lnumw.txt")) << mix;
    }
  }
  std::cout << trials << " kills of a run of " << completeMillis << " ms (" << completeReplacements
            << " files replaced or deleted); temporary files left: " << leftTemporaries << "\n";
  for (const auto& [mix, count] : mixtures) std::cout << count << " x " << mix << "\n";
  std::cout << "after the rerun, unlike a complete run:";
  for (const auto& [name, count] : rerunDiffers) std::cout << " " << name << " " << count << "x";
  std::cout << "\n";
}

}  // namespace
}  // namespace qz::test
