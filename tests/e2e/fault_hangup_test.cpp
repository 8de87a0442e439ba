// A caller who goes away at each kind of prompt of a visit of the real program: the socket
// closed or SIGTERM (the caller on a socketpair as standard input/output, a pty as the sysop's
// console), and under a pty host (the caller's pty as standard input/output and controlling
// terminal) the pty closed, SIGHUP or SIGTERM. Every time the door ends within 2 s with status 0,
// writes DOOR.SYS back, saves no totals and buys no ticket, and leaves the terminal as it found it.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <iostream>
#include <memory>

#include "storage/files.h"
#include "support/door_session.h"
#include "support/game_dir.h"
#include "support/temp_dir.h"

namespace qz::test {
namespace {

const std::string kMenu = "\x1b[12;37f";  // the menu's tickets-left field: the menu is drawn

struct Step {
  std::string keys;
  std::string marker;  // empty: only until the door is quiet
};

struct Prompt {
  const char* name;
  std::vector<Step> steps;  // after the opening screen's Press Enter has shown
};

const Prompt kPrompts[] = {
    {"opening screen's Press Enter", {}},
    {"menu key", {{"\r", kMenu}}},
    {"typed ticket number",
     {{"\r", kMenu}, {"p", "\x1b[17;38f"}, {"5\r", "\x1b[18;38f"}, {"1", ""}}},
    {"confirmation", {{"\r", kMenu}, {"c", "\x1b[19;64f"}}},
    {"quit question", {{"\r", kMenu}, {"q", "Are you sure you want to quit?"}}},
    {"V question", {{"\r", kMenu}, {"v", "Would you like to see a list of winners?"}}},
    {"W question", {{"\r", kMenu}, {"w", "days?"}}},
    {"help page", {{"\r", kMenu}, {"h", "to Exit"}}},
    {"prizes page", {{"\r", kMenu}, {"s", "to Continue"}}},
};

enum class Host { Socket, Pty };

struct Way {
  const char* name;
  Host host;
  int signal;  // the host's signal; 0: the line is closed
};

// A SIGHUP while the caller is on a socket and the door's terminal is the sysop's console is
// the console's, not the caller's: DoorLines covers it.
const Way kWays[] = {
    {"socket closed", Host::Socket, 0},
    {"SIGTERM, caller on a socket", Host::Socket, SIGTERM},
    {"pty closed, pty host", Host::Pty, 0},
    {"SIGHUP, pty host", Host::Pty, SIGHUP},
    {"SIGTERM, pty host", Host::Pty, SIGTERM},
};

// One visit of one caller, hung up at one prompt.
class Visit {
 public:
  explicit Visit(const Way& way) : way_(way) {
    writeGameDirectory(dir_);
    dir_.write("DOOR.SYS",
               doorSysFor("John Doe", way.host == Host::Socket ? "COM1:" : "COM0:STDIO"));
    DoorSpec spec{.dir = dir_.path(),
                  .args = {"qzlotto.cfg"},
                  .env = {{"QZLOTTO_CLOCK", "2026-12-20 12:00:00"}, {"QZLOTTO_SEED", "7"}}};
    if (way.host == Host::Socket) {
      spec.args.push_back("FD");
    } else {
      // A pty host: a fresh pty is the door's standard input, output and error and its
      // controlling terminal; its master is the caller's end.
      spec.line = DoorSpec::Line::Pty;
      spec.rows = 24;
      spec.callerCharset = VtermScreen::Charset::Cp437;
    }
    door_ = std::make_unique<DoorSession>(std::move(spec));
  }

  SessionEnd& caller() { return door_->caller(); }
  const TempDir& dir() const { return dir_; }

  // Hangs up; the wait status, and how long the door took to end.
  int hangUp(std::int64_t& tookMs) {
    const auto start = SteadyClock::now();
    if (way_.signal != 0) {
      door_->signal(way_.signal);
    } else {
      caller().hangUp();
      if (way_.host == Host::Pty) caller().closeSlave();
    }
    const int status = door_->wait(5000);
    tookMs = millisSince(start);
    return status;
  }

  // The terminal the door ran on is as it was; a closed pty has no settings left to compare.
  bool terminalRestored() {
    if (way_.host == Host::Socket) {
      return sameSettings(door_->console().settings(), door_->console().settingsBefore());
    }
    if (way_.signal != 0) return sameSettings(caller().settings(), caller().settingsBefore());
    return true;
  }
  std::string consoleOutput() const {
    return door_->hasConsole() ? door_->console().received() : "";
  }

 private:
  Way way_;
  TempDir dir_;
  std::unique_ptr<DoorSession> door_;
};

TEST(FaultHangUp, AtEveryPromptTheDoorEndsWithTheDropFileWrittenBack) {
  for (const auto& way : kWays) {
    std::int64_t longestMs = 0;
    for (const auto& prompt : kPrompts) {
      SCOPED_TRACE(std::string(way.name) + " at the " + prompt.name);
      Visit visit(way);
      SessionEnd& caller = visit.caller();
      ASSERT_TRUE(caller.until("Press")) << caller.received();
      for (const auto& step : prompt.steps) {
        caller.settle();
        ASSERT_TRUE(caller.send(step.keys));
        if (!step.marker.empty()) {
          ASSERT_TRUE(caller.until(step.marker)) << caller.received();
        }
      }
      caller.settle();  // the door now waits at the prompt
      std::int64_t tookMs = 0;
      const int status = visit.hangUp(tookMs);
      EXPECT_EQ(exitCode(status), 0);
      EXPECT_LT(tookMs, 2000);
      longestMs = std::max(longestMs, tookMs);
      const auto lines = platform::splitTextLines(visit.dir().read("DOOR.SYS"));
      ASSERT_GE(lines.size(), 19u);
      EXPECT_EQ(lines[16], "12-19-26");  // written back: the date in its dashed form
      EXPECT_TRUE(lines[18] == "60" || lines[18] == "59") << "time left " << lines[18];
      EXPECT_EQ(visit.dir().read("lstats.dat"), "41\r\n100\r\n3\r\n");
      EXPECT_FALSE(visit.dir().exists("tickets.dat"));
      EXPECT_TRUE(visit.terminalRestored());
      if (way.host == Host::Socket) {
        EXPECT_NE(visit.consoleOutput().find("Carrier lost ..."), std::string::npos);
      }
    }
    std::cout << way.name << ": the door ended at the latest " << longestMs << " ms after it\n";
  }
}

}  // namespace
}  // namespace qz::test
