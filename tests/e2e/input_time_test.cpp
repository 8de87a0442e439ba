// The caller's keys, the sysop's keys and the time guards of the real program: the caller on a
// socketpair as standard input/output (FD), a pty as the sysop's console, a DOOR.SYS and a game
// directory in a temporary folder. Visits that wait out a time-out run on a clock made faster
// through QZLOTTO_CLOCK, so that four idle minutes take seconds.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "storage/files.h"
#include "support/game_dir.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"
#include "support/vterm_screen_pty.h"

namespace qz::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kMenuDrawn = "\x1b[12;37f";  // the tickets-left field
// How much faster the door's clock runs in the visits that wait out a time-out.
constexpr int kFast = 40;
constexpr const char* kTimeoutText = "Keyboard timeout after 4.0 minutes . . .";

// One run of the door on `dir`, its clock starting at noon and running `speed` times as fast.
class DoorRun {
 public:
  DoorRun(const TempDir& dir, int speed) {
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) throw std::runtime_error("socketpair");
    caller_ = sv[0];
    const int door = sv[1];
    const std::string path = dir.path();
    std::string clock = "2026-12-20 12:00:00";
    if (speed > 1) clock += " x" + std::to_string(speed);
    console_ = std::make_unique<PtyChild>(
        [door, path, this] {
          ::close(caller_);
          ::dup2(door, 0);
          ::dup2(door, 1);
          ::close(door);
          if (::chdir(path.c_str()) != 0) return 98;
          ::execl(QZ_BINARY, "qzlotto", "qzlotto.cfg", "FD", static_cast<char*>(nullptr));
          return 97;
        },
        PtyChild::Env{{"QZLOTTO_CLOCK", clock}, {"QZLOTTO_SEED", "7"}});
    ::close(door);
  }
  ~DoorRun() {
    if (caller_ >= 0) ::close(caller_);
  }
  DoorRun(const DoorRun&) = delete;
  DoorRun& operator=(const DoorRun&) = delete;

  // Reads what the caller is sent (keeping the sysop's console drained) until `marker` comes
  // after what was already found; false when the door hung up first or `millis` went by.
  bool callerGets(const std::string& marker, int millis = 10000) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(millis);
    for (;;) {
      if (const std::size_t at = sent.find(marker, found_); at != std::string::npos) {
        found_ = at + marker.size();
        return true;
      }
      if (Clock::now() >= deadline || !readCaller()) return false;
    }
  }
  // The caller's side to its end, then the door's exit status.
  int exitStatus() {
    while (readCaller()) {
    }
    const int status = console_->wait(10000);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void callerTypes(const std::string& keys) {
    ASSERT_EQ(::write(caller_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  void sysopTypes(const std::string& keys) { console_->type(keys); }

  std::string sent;
  VtermScreen callerScreen{VtermScreen::Charset::Cp437, 24, 80};

 private:
  // One short wait for the caller's bytes; false once the door has hung up.
  bool readCaller() {
    console_->waitForOutput("\x01\x02", 5);
    pollfd p{caller_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) return true;
    char buf[4096];
    const ssize_t n = ::read(caller_, buf, sizeof buf);
    if (n <= 0) return false;
    sent.append(buf, static_cast<std::size_t>(n));
    callerScreen.feed(std::string_view(buf, static_cast<std::size_t>(n)));
    return true;
  }

  int caller_ = -1;
  std::size_t found_ = 0;
  std::unique_ptr<PtyChild> console_;
};

class InputTime : public ::testing::Test {
 protected:
  void SetUp() override { writeGameDirectory(dir); }
  void writeDoorSys(const char* screenDisplay = "Y") {
    std::vector<std::string> lines = platform::splitTextLines(doorSysFor("John Doe", "COM1:"));
    lines.at(5) = screenDisplay;
    dir.write("DOOR.SYS", platform::crlfLines(lines));
  }
  // The DOOR.SYS line of the minutes left, as the door wrote it back.
  std::string minutesWrittenBack() const {
    return platform::splitTextLines(dir.read("DOOR.SYS")).at(18);
  }
  // Past the opening screen to the menu.
  static void toTheMenu(DoorRun& run) {
    ASSERT_TRUE(run.callerGets("Press"));
    run.callerTypes("\r");
    ASSERT_TRUE(run.callerGets(kMenuDrawn));
    ASSERT_TRUE(run.callerGets("\x1b[0m"));
  }
  // From the menu: Q, then Y at the question, and the door's goodbye and exit.
  static void quitFromTheMenu(DoorRun& run) {
    run.callerTypes("q");
    ASSERT_TRUE(run.callerGets("Are you sure you want to quit?"));
    run.callerTypes("Y");
    ASSERT_TRUE(run.callerGets("Thank you for using"));
    EXPECT_EQ(run.exitStatus(), 0);
  }

  TempDir dir;
};

// Linux terminals send DEL (127) for their Backspace key: it erases like Backspace (8).
TEST_F(InputTime, DeleteFromTheCallerErasesLikeBackspace) {
  writeDoorSys();
  DoorRun run(dir, 1);
  toTheMenu(run);
  run.callerTypes("p");
  ASSERT_TRUE(run.callerGets(">"));
  run.callerTypes("4\x7f");
  ASSERT_TRUE(run.callerGets("\b \b"));
  EXPECT_EQ(run.callerScreen.text(17, 39, 1), " ");
  run.callerTypes("7\r");
  ASSERT_TRUE(run.callerGets("\x1b[18;38f"));  // slot 2 asked: the entry of slot 1 is done
  EXPECT_EQ(run.callerScreen.text(17, 39, 2), "7 ");
  run.callerTypes("2\r3\r4\r5\r6\r8\r9\r10\r11\r");
  ASSERT_TRUE(run.callerGets("\x1b[19;64f"));
  run.callerTypes("y");
  ASSERT_TRUE(run.callerGets(kMenuDrawn));
  quitFromTheMenu(run);
  EXPECT_EQ(dir.read("tickets.dat"), "\"JOHN DOE\",7,2,3,4,5,6,8,9,10,11\r\n");
}

// With the local display off (DOOR.SYS line 6 N) the time left is still counted: the visit goes
// on and the caller's minutes go back whole.
TEST_F(InputTime, LocalDisplayOffKeepsTheCallersTime) {
  writeDoorSys("N");
  DoorRun run(dir, 1);
  toTheMenu(run);
  quitFromTheMenu(run);
  EXPECT_EQ(run.sent.find("Sorry, but your time has expired!"), std::string::npos);
  EXPECT_EQ(minutesWrittenBack(), "60");
}

// A caller who stops typing at a typed number or at the quit question: those prompts give up
// after 180 seconds and ask again, but the idle time counts on from the last key.
TEST_F(InputTime, IdleCallerAtARepeatedPromptIsTimedOut) {
  for (const char* key : {"p", "q"}) {
    SCOPED_TRACE(key);
    dir.write("lptoday.dat", "JOHN NOBODY\r\n");  // the caller has not played today
    writeDoorSys();
    DoorRun run(dir, kFast);
    toTheMenu(run);
    run.callerTypes(key);
    // 241 s of the door's time are 6 s; its hour-long time limit would take 90 s.
    ASSERT_TRUE(run.callerGets(kTimeoutText, 30000));
    EXPECT_EQ(run.exitStatus(), 0);
    EXPECT_EQ(run.sent.find("Sorry, but your time has expired!"), std::string::npos);
    EXPECT_NE(minutesWrittenBack(), "60");  // written back, four minutes on
  }
}

// Every key of the sysop's is activity, also those the door has no use for, and Alt with a
// letter is that Alt key: Alt-V is not Esc and a V, which would open the results.
TEST_F(InputTime, EverySysopKeyIsActivityAndAltLettersAreKeysOfTheirOwn) {
  writeDoorSys();
  DoorRun run(dir, kFast);
  ASSERT_TRUE(run.callerGets("Press"));
  const char* keys[] = {
      "\x1bOP",     // F1
      "\x1b[F",     // End
      "\x1b[1;2A",  // Shift-Up
      "\x1b[24~",   // F12
      "\x1b[1;5D",  // Ctrl-Left
      "\x1bk",      // Alt-K
  };
  // A key every 50 s of the door's time keeps the visit for 300 s, past the 240 s time-out.
  for (const char* key : keys) {
    ASSERT_FALSE(run.callerGets(kTimeoutText, 50 * 1000 / kFast)) << key + 1;
    run.sysopTypes(key);
  }
  EXPECT_FALSE(run.callerGets(kTimeoutText, 50 * 1000 / kFast));
  run.callerTypes("\r");  // the opening screen waited for the caller all along
  ASSERT_TRUE(run.callerGets(kMenuDrawn));
  ASSERT_TRUE(run.callerGets("\x1b[0m"));
  run.sysopTypes("\x1bv");  // Alt-V
  EXPECT_FALSE(run.callerGets("Would you like to see", 20 * 1000 / kFast));
  quitFromTheMenu(run);
  EXPECT_EQ(run.sent.find("Would you like to see"), std::string::npos);
  EXPECT_EQ(run.sent.find(kTimeoutText), std::string::npos);
}

}  // namespace
}  // namespace qz::test
