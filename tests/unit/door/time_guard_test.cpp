#include "door/time_guard.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "door/get_input.h"
#include "lines/socket_line.h"
#include "support/door_harness.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"
#include "terminal/watch_server.h"
#include "terminal/watch_socket.h"

namespace qz {
namespace {

using test::DoorHarness;

// A one-key menu choice without a time-out of its own: maxLen 1, autoEnter, no echo.
InputResult menuKey(Visit& v) {
  return GetInput(v, {.maxLen = 1, .echoFg = 10, .autoEnter = true, .promptFg = 11});
}

TEST(KeyboardTimeoutText, MinutesAndHundredthsRoundedDown) {
  const std::pair<i16, const char*> cases[] = {
      {240, "Keyboard timeout after 4.0 minutes . . ."},
      {90, "Keyboard timeout after 1.50 minutes . . ."},
      {100, "Keyboard timeout after 1.66 minutes . . ."},
      {61, "Keyboard timeout after 1.1 minutes . . ."},
      {300, "Keyboard timeout after 5.0 minutes . . ."},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(keyboardTimeoutText(seconds), text);
}

TEST(SecondsSince, CorrectedAcrossMidnightAndForAClockPutBack) {
  struct Case {
    i32 mark, now, elapsed, markAfter;
  };
  const Case cases[] = {
      {100, 341, 241, 100},
      {86370, 211, 241, 86370},  // idle from 23:59:30 to 00:03:31
      {10800, 7201, 0, 7201},    // summer time ended: the clock went back an hour
      {500, 500, 0, 500},
  };
  for (const auto& c : cases) {
    i32 mark = c.mark;
    EXPECT_EQ(secondsSince(mark, c.now), c.elapsed) << c.mark << " " << c.now;
    EXPECT_EQ(mark, c.markAfter);
  }
}

// Whether the caller's terminal shows `text` anywhere, rendered from everything sent.
bool callerSaw(const test::FakeLine& line, const std::string& text) {
  test::VtermScreen screen;
  screen.feed(line.sent());
  for (int row = 1; row <= 24; ++row) {
    if (screen.text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(CheckTime, KeyboardTimeOutOnlyOnceIdleIsLongerThanTheLimit) {
  struct Case {
    i16 kbdTimeout;
    i32 idle;
    bool ends;
    const char* shown;
    i16 kbdTimeoutAfter;
  };
  const Case cases[] = {
      {240, 240, false, "", 240},
      {240, 241, true, "Keyboard timeout after 4.0 minutes . . .", 240},
      {30, 299, false, "", 300},  // below a minute: 300
      {30, 301, true, "Keyboard timeout after 5.0 minutes . . .", 300},
      {90, 91, true, "Keyboard timeout after 1.50 minutes . . .", 90},
  };
  for (const auto& c : cases) {
    DoorHarness door;
    auto& v = door.v;
    door.remoteCaller();
    v.timing.KbdTimeout = c.kbdTimeout;
    i32 lastKey = SecondsNow(v) - c.idle;
    const int status = door.run([&] { CheckTime(v, lastKey); });
    EXPECT_EQ(status, c.ends ? 0 : -1) << c.kbdTimeout << " " << c.idle;
    EXPECT_EQ(v.timing.KbdTimeout, c.kbdTimeoutAfter);
    if (c.ends) {
      EXPECT_TRUE(callerSaw(door.line, c.shown)) << c.shown;
      EXPECT_TRUE(callerSaw(door.line, "Thank you for using Q&Z Lotto!"));  // mode "Y"
      EXPECT_NE(door.line.sent().find('\a'), std::string::npos);
    }
  }
}

TEST(CheckTime, KeyboardTimeOutAtAPromptAfter241Seconds) {
  DoorHarness door;
  auto& v = door.v;
  InputResult got;
  door.remoteCaller();
  const std::int64_t start = door.clock.monotonicMillis();
  EXPECT_EQ(door.run([&] { got = menuKey(v); }), 0);
  // The wait before the message is Delay 3 (54 ticks).
  EXPECT_EQ(door.clock.monotonicMillis() - start - 2968, 241000);
  EXPECT_TRUE(callerSaw(door.line, "Keyboard timeout after 4.0 minutes . . ."));
}

// Prompts that give up after 180 seconds and are asked again do not restart the idle time: it
// counts from the last key of either side, typed into the line or not.
TEST(CheckTime, KeyboardTimeOutCountsFromTheLastKeyAcrossPrompts) {
  struct Case {
    bool fromSysop;
    std::string key;
  };
  const Case cases[] = {
      {false, "a"},
      {false, "\b"},
      {false, std::string(1, '\0')},
      {true, "a"},
      {true, test::extendedKey(0x3B)},  // F1, no key of the sysop's
  };
  for (const auto& c : cases) {
    DoorHarness door;
    auto& v = door.v;
    door.remoteCaller();
    if (c.fromSysop) {
      door.press(c.key, 10000);
    } else {
      door.type(c.key, 10000);
    }
    const int status = door.run([&] {
      for (;;) GetInput(v, {.maxLen = 1, .timeoutSecs = 180, .autoEnter = true});
    });
    EXPECT_EQ(status, 0);
    // 241 s after the key at 10 s, then Delay 3 (54 ticks) before the exit.
    EXPECT_EQ(door.clock.monotonicMillis() - 2968, 251000) << c.fromSysop << " " << c.key;
    EXPECT_TRUE(callerSaw(door.line, "Keyboard timeout after 4.0 minutes . . ."));
  }
}

TEST(CheckTime, MidnightDoesNotStopTheKeyboardTimeOut) {
  DoorHarness door({2026, 12, 20, 23, 59, 30});
  auto& v = door.v;
  InputResult got;
  door.remoteCaller();
  EXPECT_EQ(door.run([&] { got = menuKey(v); }), 0);
  EXPECT_EQ(door.clock.now().hour, 0);
  EXPECT_TRUE(callerSaw(door.line, "Keyboard timeout after 4.0 minutes . . ."));
}

TEST(CheckTime, TimeLimitEndsTheDoorAtOneMinuteLeft) {
  for (i16 left : {3, 2, 1, 0}) {
    DoorHarness door;
    auto& v = door.v;
    door.remoteCaller();
    v.caller.minutesLeft = left;  // the check counts the minutes left itself
    i32 lastKey = SecondsNow(v);
    const int status = door.run([&] { CheckTime(v, lastKey); });
    EXPECT_EQ(status, left < 2 ? 0 : -1) << left;
    EXPECT_EQ(callerSaw(door.line, "Sorry, but your time has expired!"), left < 2) << left;
  }
}

// With the local display off the status line is never painted; the checks count the time left
// themselves.
TEST(CheckTime, TimeLeftIsCountedWithTheLocalDisplayOff) {
  DoorHarness door;
  auto& v = door.v;
  InputResult got;
  door.remoteCaller();
  v.caller.screenDisplay = false;
  v.caller.minutesLeftNow = 0;  // as the drop file leaves it
  door.type("c", 61000);
  EXPECT_EQ(door.run([&] { got = menuKey(v); }), -1);
  EXPECT_EQ(got.text, "c");
  EXPECT_EQ(v.caller.minutesLeftNow, 59);
  EXPECT_FALSE(callerSaw(door.line, "Sorry, but your time has expired!"));
}

TEST(CheckTime, TimeLimitReachedWhileWaitingAtAPrompt) {
  DoorHarness door;
  auto& v = door.v;
  InputResult got;
  door.remoteCaller();
  v.caller.minutesLeft = 2;
  v.caller.doorStartMinute = 12 * 60;
  v.caller.minutesLeftNow = 2;
  EXPECT_EQ(door.run([&] { got = menuKey(v); }), 0);
  // One minute in, the 30-second status refresh finds 1 minute left.
  EXPECT_EQ(v.caller.minutesLeftNow, 1);
  EXPECT_EQ(door.clock.now().minute, 1);
  EXPECT_TRUE(callerSaw(door.line, "Sorry, but your time has expired!"));
  EXPECT_FALSE(callerSaw(door.line, "Keyboard timeout"));
}

TEST(CheckTime, IdleLineIsReopenedAt50And110SecondsOnlyForARemoteCaller) {
  for (bool local : {false, true}) {
    DoorHarness door;
    auto& v = door.v;
    InputResult got;
    door.remoteCaller();
    if (local) door.localVisit();
    const std::size_t closedBefore = door.line.closeTimes().size();
    door.run([&] {
      got = GetInput(
          v, {.maxLen = 1, .timeoutSecs = 120, .echoFg = 10, .autoEnter = true, .promptFg = 11});
    });
    EXPECT_TRUE(got.timedOut());
    if (local) {
      EXPECT_EQ(door.line.closeTimes().size(), closedBefore);
      continue;
    }
    // Each reopen waits Delay 2 (about 1.98 s), so the passes at idle 50, 52 and 54 (and 110,
    // 112, 114) find the window.
    const std::vector<std::int64_t> expected = {50000, 52000, 54000, 110000, 112000, 114000};
    EXPECT_EQ(door.line.closeTimes(), expected);
    EXPECT_TRUE(door.line.isOpen());
    EXPECT_EQ(door.line.opens(), 1 + 6);
    EXPECT_FALSE(v.caller.localMode);
    // The caller sees nothing of it.
    test::VtermScreen screen;
    screen.feed(door.line.sent());
    for (int row = 1; row <= 24; ++row) EXPECT_EQ(screen.text(row), std::string(80, ' '));
  }
}

TEST(RefreshesInARow, AsTheInputLoopMakesThemWhileNothingElseIsDue) {
  struct Case {
    const char* what;
    RefreshStart start;
    std::vector<std::int64_t> begins;  // milliseconds from now
  };
  const Case cases[] = {
      // On a second's edge: at idle 50, 52 and 54; the one from 54 ends in 55, the window's last.
      {"edge", {.idle = 50, .dueIn = 30, .millis = 0, .toNextSecond = 1000}, {0, 2000, 4000}},
      {"second window",
       {.idle = 110, .dueIn = 30, .millis = 0, .toNextSecond = 1000},
       {0, 2000, 4000}},
      // 700 ms into the second: each ends in the second after next, so 50, 53 and 55.
      {"late", {.idle = 50, .dueIn = 30, .millis = 0, .toNextSecond = 300}, {0, 2300, 4300}},
      // Something due in the third second: the pass at the second refresh's end (in it) does it.
      {"due", {.idle = 50, .dueIn = 3, .millis = 0, .toNextSecond = 1000}, {0, 2000}},
      {"due next", {.idle = 50, .dueIn = 2, .millis = 0, .toNextSecond = 1000}, {0}},
      {"last second", {.idle = 55, .dueIn = 30, .millis = 0, .toNextSecond = 1000}, {0}},
      // The first ends 6 ms before a new second: it could be read as either.
      {"near an edge", {.idle = 50, .dueIn = 30, .millis = 0, .toNextSecond = 985}, {0}},
  };
  for (const Case& c : cases) {
    const std::vector<ClosedSpan> spans = refreshesInARow(c.start);
    std::vector<std::int64_t> begins;
    for (const ClosedSpan& span : spans) begins.push_back(span.start);
    EXPECT_EQ(begins, c.begins) << c.what;
  }
  // Each lasts Delay 2, 36 ticks of 1/18.2 s from the tick it begins in.
  std::vector<std::int64_t> ends;
  for (const ClosedSpan& span : refreshesInARow(cases[0].start)) ends.push_back(span.end);
  EXPECT_EQ(ends, (std::vector<std::int64_t>{1979, 3957, 5935}));
}

// A connection to the visit's console as qzlotto WHO or WATCH makes it: its request (and any
// keys) sent at once, what came back read without waiting.
class ConsoleClient {
 public:
  explicit ConsoleClient(const std::string& bytes) {
    std::string why;
    fd_ = platform::connectToNode(kNode, why).release();
    EXPECT_GE(fd_, 0) << why;
    EXPECT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  ~ConsoleClient() { ::close(fd_); }
  ConsoleClient(const ConsoleClient&) = delete;
  ConsoleClient& operator=(const ConsoleClient&) = delete;

  const std::string& received() {
    char buf[65536];
    for (pollfd p{fd_, POLLIN, 0}; ::poll(&p, 1, 0) > 0;) {
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      received_.append(buf, static_cast<std::size_t>(n));
    }
    return received_;
  }

  static constexpr int kNode = 1;

 private:
  int fd_ = -1;
  std::string received_;
};

constexpr char kStatus[] = "1\tJOHN DOE\tat the test";

// A remote caller's visit whose console is offered to watchers in the current folder, on the
// machine's clock run `speed` times as fast from noon, so that a wait takes that much less real
// time. Its caller's line is `line`, or a scripted one on that clock.
struct WatchedVisit {
  explicit WatchedVisit(int speed, std::unique_ptr<platform::CallerLine> line = nullptr) {
    door.remoteCaller();  // on the harness's own clock and line, both replaced here
    ::setenv("QZLOTTO_CLOCK", ("2026-12-20 12:00:00 x" + std::to_string(speed)).c_str(), 1);
    auto systemClock = std::make_unique<platform::SystemClock>();
    ::unsetenv("QZLOTTO_CLOCK");
    if (line == nullptr) line = std::make_unique<test::FakeLine>(*systemClock);
    v.machine.line = std::move(line);
    clock = &test::fitted(v.machine.clock, std::move(systemClock));
    EXPECT_TRUE(v.machine.line->open());
    v.input.LastKeyTime = SecondsNow(v);
    server = platform::WatchServer::open(ConsoleClient::kNode);
    EXPECT_NE(server, nullptr);
    server->setStatus([] { return std::string(kStatus); });
    door.console.attachWatchers(server.get());
  }
  ~WatchedVisit() { door.console.attachWatchers(nullptr); }

  // The clock milliseconds `wait` took.
  std::int64_t timed(const std::function<void()>& wait) {
    const std::int64_t before = clock->monotonicMillis();
    EXPECT_EQ(door.run(wait), -1);
    return clock->monotonicMillis() - before;
  }
  // A line refresh: CheckTime at the start of idle second 50.
  std::int64_t refresh() {
    clock->sleepMillis(clock->millisToNextSecond() * 1000 / clock->millisPerSecond());
    i32 lastKey = SecondsNow(v) - 50;
    return timed([&] { CheckTime(v, lastKey); });
  }

  test::TempDir dir;
  DoorHarness door;
  Visit& v = door.v;
  platform::SystemClock* clock = nullptr;
  std::unique_ptr<platform::WatchServer> server;
};

// qzlotto WHO and WATCH asking, and a watcher's key, while the door sits in a wait that is not an
// input's: the requests are answered within it, and the key waits for the next input, the wait
// lasting its whole length (a Delay, and the line refresh on a line whose closing may show).
TEST(ConsoleDuringAWait, AnsweredWithinADelayAndARefreshTheKeyLeftForTheInput) {
  struct Case {
    const char* what;
    std::function<std::int64_t(WatchedVisit&)> wait;
    std::int64_t atLeast;  // clock milliseconds
  };
  const Case cases[] = {
      {"Delay 3", [](WatchedVisit& w) { return w.timed([&] { Delay(w.v, 3); }); }, 2967},
      {"refresh", [](WatchedVisit& w) { return w.refresh(); }, 1978},
  };
  for (const Case& c : cases) {
    WatchedVisit watched(20);
    ConsoleClient who("STATUS\n");
    ConsoleClient watcher("WATCH\nx");
    EXPECT_GE(c.wait(watched), c.atLeast) << c.what;
    // Answered before the wait ended: nothing else served the console meanwhile.
    EXPECT_EQ(who.received(), std::string(kStatus) + "\n") << c.what;
    EXPECT_EQ(watcher.received().rfind(platform::kWatchAccepted, 0), 0u) << c.what;
    // and painted the whole screen
    EXPECT_GT(watcher.received().size(), std::string(platform::kWatchAccepted).size()) << c.what;
    EXPECT_EQ(watched.door.console.nextKey(), "x") << c.what;
  }
}

// What a line refresh on a socket left for the pass after it.
struct AfterRefresh {
  std::int64_t took = 0;  // clock milliseconds
  int callerByte = -1;
  std::string consoleKey;
};

// An idle remote caller on a real socket, on the real clock's speed, CheckTime at the start of
// idle second 50. `typeAfterMs` > 0 has the caller type a key that many milliseconds in; `before`
// runs first. Not faster: a loaded machine that runs the test a second or more late stays inside
// the bounds, which a refresh too many or too few (2000 milliseconds) still leaves.
AfterRefresh refreshOnASocket(int typeAfterMs, const std::function<void()>& before = {}) {
  int sv[2];
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  WatchedVisit watched(1, std::make_unique<platform::SocketLine>(sv[0]));
  if (before) before();
  std::thread caller([&] {
    if (typeAfterMs <= 0) return;
    ::usleep(static_cast<useconds_t>(typeAfterMs) * 1000);
    EXPECT_EQ(::write(sv[1], "x", 1), 1);
  });
  AfterRefresh after;
  after.took = watched.refresh();
  caller.join();
  platform::CallerLine& line = *watched.v.machine.line;
  EXPECT_TRUE(line.isOpen());
  after.callerByte = line.readByte();
  after.consoleKey = watched.door.console.nextKey();
  ::close(sv[1]);
  ::close(sv[0]);
  return after;
}

TEST(CheckTime, AQuietSocketSleepsThroughTheRefreshesInARowAndAKeyEndsThemAtOnce) {
  // Nothing comes but qzlotto WHO, which is answered: the three refreshes of the window (50, 52,
  // 54) in one call, the last ending in idle second 55.
  std::unique_ptr<ConsoleClient> who;
  const AfterRefresh quiet =
      refreshOnASocket(0, [&] { who = std::make_unique<ConsoleClient>("STATUS\n"); });
  EXPECT_GE(quiet.took, 5900);
  EXPECT_LT(quiet.took, 6000 + 2000);
  EXPECT_EQ(quiet.callerByte, -1);
  EXPECT_EQ(who->received(), std::string(kStatus) + "\n");
  // A key a fifth of a clock second in ends the refresh under way there and then, well before
  // its 2 units of Delay would have: the pass after it takes the key.
  const AfterRefresh stirred = refreshOnASocket(100);
  EXPECT_LT(stirred.took, 1900);
  EXPECT_EQ(stirred.callerByte, 'x');
  // So does a watcher's key, here one already sent when the refresh begins.
  std::unique_ptr<ConsoleClient> watcher;
  const AfterRefresh watched =
      refreshOnASocket(0, [&] { watcher = std::make_unique<ConsoleClient>("WATCH\ny"); });
  EXPECT_LT(watched.took, 1900);
  EXPECT_EQ(watched.callerByte, -1);
  EXPECT_EQ(watched.consoleKey, "y");
}

TEST(CheckTime, LineThatDoesNotComeBackIsALostCarrier) {
  DoorHarness door;
  auto& v = door.v;
  InputResult got;
  door.remoteCaller();
  door.clock.at(50500, [&] { door.line.setOpenable(false); });
  EXPECT_EQ(door.run([&] { got = menuKey(v); }), 0);
  EXPECT_EQ(door.console.text(10, 20, 16), "Carrier lost ...");
}

TEST(CarrierLost, AtAPromptTheSysopIsToldAndTheDoorExitsWithoutGoodbye) {
  DoorHarness door;
  auto& v = door.v;
  door.remoteCaller();
  door.line.dropCarrier(5000);
  const auto choice = [&] {
    GetInput(
        v,
        {.maxLen = 1, .echoFg = 10, .autoEnter = true, .prompt = "Your choice: ", .promptFg = 11});
  };
  EXPECT_EQ(door.run(choice), 0);
  EXPECT_EQ(door.clock.monotonicMillis(), 5000);
  EXPECT_EQ(door.console.text(10, 20, 33), "Carrier lost ... Loading Test BBS");
  EXPECT_EQ(door.console.attr(10, 20), 0x0C);  // light red on black
  EXPECT_EQ(door.console.attr(10, 37), 0x0B);  // light cyan on black
  EXPECT_TRUE(callerSaw(door.line, "Your choice:"));
  EXPECT_FALSE(callerSaw(door.line, "Thank you"));
}

TEST(CarrierLost, BeforeStartUpOnlyMarksTheCallerGone) {
  DoorHarness door;
  auto& v = door.v;
  door.remoteCaller();
  v.timing.DoorActive = 0;
  door.line.dropCarrier();
  EXPECT_EQ(door.run([&] {
    CarrierLost(v);
    menuKey(v);  // returns at once
  }),
            -1);
  EXPECT_EQ(v.timing.CarrierGone, 1);
  EXPECT_TRUE(v.caller.localMode);
  EXPECT_FALSE(door.line.isOpen());
  EXPECT_EQ(door.clock.monotonicMillis(), 0);
}

TEST(Delay, EighteenTicksAUnit) {
  for (i16 units : {0, 1, 2, 5}) {
    DoorHarness door;
    auto& v = door.v;
    door.clock.advanceSeconds(7);  // not on a tick boundary of its own
    const std::int64_t ticks = door.clock.ticks();
    const std::int64_t before = door.clock.monotonicMillis();
    Delay(v, units);
    EXPECT_EQ(door.clock.ticks() - ticks, 18 * units) << units;
    EXPECT_LE(door.clock.monotonicMillis() - before, 1000 * units) << units;
  }
}

}  // namespace
}  // namespace qz
