// The fake platform for in-process door tests: a scripted clock (actions fire when the door's
// waits reach their time), a scripted caller's line, a fake console and shell, and every global
// of the framework back at its start value.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "caller/caller_record.h"
#include "door/caller_line_choice.h"
#include "door/door_exit.h"
#include "door/door_start_up.h"
#include "door/door_state.h"
#include "door/get_input.h"
#include "door/sysop_key.h"
#include "door/time_guard.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/runtime_error.h"
#include "platform/shell.h"
#include "screen/screen_state.h"
#include "support/fake_console.h"
#include "support/fake_line.h"

namespace qz::test {

// A fake clock whose sleeps run the test's actions as their time comes.
class ScriptClock final : public platform::Clock {
 public:
  explicit ScriptClock(platform::LocalTime start) : fake_(start) {}
  platform::LocalTime now() override { return fake_.now(); }
  std::int64_t monotonicMillis() override { return fake_.monotonicMillis(); }
  void sleepMillis(std::int64_t ms) override;
  std::int64_t millisToNextSecond() override { return fake_.millisToNextSecond(); }

  // Runs `action` once the clock has moved `afterMillis` past now.
  void at(std::int64_t afterMillis, std::function<void()> action);
  void set(const platform::LocalTime& t) { fake_.set(t); }
  void advanceSeconds(std::int64_t s) { sleepMillis(s * 1000); }
  std::int64_t sleptMillis() const { return slept_; }

 private:
  platform::FakeClock fake_;
  std::multimap<std::int64_t, std::function<void()>> actions_;
  std::int64_t slept_ = 0;
};

class FakeShell final : public platform::Shell {
 public:
  bool run(int, const platform::ShellWait&) override {
    ++runs;
    if (during) during();
    return true;
  }
  int runs = 0;
  std::function<void()> during;
};

class DoorHarness {
 public:
  // 12:00:00 on 12-20-2026 unless told.
  explicit DoorHarness(platform::LocalTime start = {2026, 12, 20, 12, 0, 0});
  ~DoorHarness();
  DoorHarness(const DoorHarness&) = delete;
  DoorHarness& operator=(const DoorHarness&) = delete;

  // A remote ANSI colour caller as start-up leaves one: line open, 60 minutes left, display on.
  void remoteCaller();
  // A local visit (LOCAL on the command line).
  void localVisit();

  // The sysop presses `key` (one character, or NUL and a scan code) after `afterMillis`.
  void press(std::string key, std::int64_t afterMillis = 0);
  // The caller types `bytes` after `afterMillis`.
  void type(std::string bytes, std::int64_t afterMillis = 0) { line.type(bytes, afterMillis); }

  // Runs `body`; the exit status of the ProgramEnd that ended it, or -1 when it returned.
  int run(const std::function<void()>& body);

  ScriptClock clock;
  FakeLine line;
  FakeConsole console;
  FakeShell shell;
};

// A file of tests/fixtures/door.
std::string doorFixture(const std::string& name);

// Extended keys as the console gives them.
std::string extendedKey(unsigned char scanCode);

// The framework's state of a visit, fresh. Inline: the support library itself links no door code.
inline void resetDoorFramework() {
  freshDoorVisit();
}

inline DoorHarness::DoorHarness(platform::LocalTime start) : clock(start), line(clock) {
  resetDoorFramework();
  platform::Platform p;
  p.clock = &clock;
  p.line = &line;
  p.console = &console;
  p.shell = &shell;
  platform::install(p);
  openCallerLine(LineKind::None);  // no kind chosen yet
}

inline DoorHarness::~DoorHarness() {
  resetDoorFramework();
  platform::install(platform::Platform{});
}

inline void DoorHarness::remoteCaller() {
  CallerRecord& r = Caller;
  r.userName = "JOHN DOE";
  r.firstName = "JOHN";
  r.bbsName = "Test BBS";
  r.doorTitle = "Q&Z Lotto!";
  r.doorVersion = " v1.50";
  r.connectSpeed = "38400";
  r.comPort = 1;
  r.nodeNumber = 1;
  r.minutesLeft = 60;
  r.minutesLeftNow = 60;
  r.doorStartMinute = static_cast<i16>(platform::minutesSinceMidnight(clock.now()));
  r.logonMinute = r.doorStartMinute;
  r.localMode = 0;
  r.ansiTerminal = -1;
  r.colorGraphics = -1;
  r.screenDisplay = -1;
  r.dropFileKind = kDropChainTxt;  // read, never written back
  Timing.DoorActive = 1;
  Input.LastKeyTime = SecondsNow();
  line.open();
}

inline void DoorHarness::localVisit() {
  remoteCaller();
  Caller.connectSpeed = "LOCAL";
  Caller.localMode = 1;
  Caller.dropFileKind = kDropNone;
  Door.StartCommandLine.local = true;
  line.close();
}

inline void DoorHarness::press(std::string key, std::int64_t afterMillis) {
  clock.at(afterMillis, [this, key = std::move(key)] { console.press(key); });
}

inline int DoorHarness::run(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramEnd& end) {
    return end.exitCode;
  }
  return -1;
}

}  // namespace qz::test
