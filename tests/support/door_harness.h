// The fake machine for in-process door tests: a scripted clock (actions fire when the door's
// waits reach their time), a scripted caller's line, a fake console and shell, and a fresh visit
// that runs on them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "caller/caller_record.h"
#include "door/caller_line_choice.h"
#include "door/door_exit.h"
#include "door/door_start_up.h"
#include "door/door_state.h"
#include "door/get_input.h"
#include "door/sysop_key.h"
#include "door/time_guard.h"
#include "door/visit.h"
#include "support/fake_console.h"
#include "support/fake_line.h"
#include "system/clock.h"
#include "system/runtime_error.h"
#include "system/shell.h"
#include "terminal/platform.h"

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

// Puts `part` into `slot` (a part of a visit's machine) and gives it back by reference, for a test
// that runs a visit on a part of its own.
template <class Part, class Base>
Part& fitted(std::unique_ptr<Base>& slot, std::unique_ptr<Part> part) {
  Part& ref = *part;
  slot = std::move(part);
  return ref;
}

// A fresh visit (a V: the door's, or the game's) on the fake machine, which it owns; the harness
// keeps a typed reference to each part.
template <class V>
class BasicDoorHarness {
 public:
  // 12:00:00 on 12-20-2026 unless told.
  explicit BasicDoorHarness(platform::LocalTime start = {2026, 12, 20, 12, 0, 0});
  BasicDoorHarness(const BasicDoorHarness&) = delete;
  BasicDoorHarness& operator=(const BasicDoorHarness&) = delete;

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

 private:
  static std::unique_ptr<V> makeVisit(platform::LocalTime start);
  std::unique_ptr<V> visit_;

 public:
  V& v;
  ScriptClock& clock;
  FakeLine& line;
  FakeConsole& console;
  FakeShell& shell;
};

using DoorHarness = BasicDoorHarness<Visit>;

// A file of tests/fixtures/door.
std::string doorFixture(const std::string& name);

// Extended keys as the console gives them.
std::string extendedKey(unsigned char scanCode);

template <class V>
std::unique_ptr<V> BasicDoorHarness<V>::makeVisit(platform::LocalTime start) {
  auto clock = std::make_unique<ScriptClock>(start);
  auto line = std::make_unique<FakeLine>(*clock);
  return std::make_unique<V>(platform::Machine(std::move(clock), std::move(line),
                                               std::make_unique<FakeConsole>(),
                                               std::make_unique<FakeShell>()));
}

template <class V>
BasicDoorHarness<V>::BasicDoorHarness(platform::LocalTime start)
    : visit_(makeVisit(start)),
      v(*visit_),
      clock(static_cast<ScriptClock&>(*v.machine.clock)),
      line(static_cast<FakeLine&>(*v.machine.line)),
      console(static_cast<FakeConsole&>(*v.machine.console)),
      shell(static_cast<FakeShell&>(*v.machine.shell)) {
  openCallerLine(v, LineKind::None);  // no kind chosen yet
}

template <class V>
void BasicDoorHarness<V>::remoteCaller() {
  CallerRecord& r = v.caller;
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
  r.localMode = false;
  r.ansiTerminal = true;
  r.colorGraphics = true;
  r.screenDisplay = true;
  r.dropFileKind = kDropChainTxt;  // read, never written back
  v.timing.DoorActive = 1;
  v.input.LastKeyTime = SecondsNow(v);
  line.open();
}

template <class V>
void BasicDoorHarness<V>::localVisit() {
  remoteCaller();
  v.caller.connectSpeed = "LOCAL";
  v.caller.localMode = true;
  v.caller.dropFileKind = kDropNone;
  v.door.StartCommandLine.local = true;
  line.close();
}

template <class V>
void BasicDoorHarness<V>::press(std::string key, std::int64_t afterMillis) {
  clock.at(afterMillis, [this, key = std::move(key)] { console.press(key); });
}

template <class V>
int BasicDoorHarness<V>::run(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramEnd& end) {
    return end.exitCode;
  }
  return -1;
}

}  // namespace qz::test
