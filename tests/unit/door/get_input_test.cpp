#include "door/get_input.h"

#include <gtest/gtest.h>

#include <functional>

#include "door/input_wait.h"
#include "screen/screen_state.h"
#include "support/door_harness.h"
#include "support/vterm_screen.h"

namespace qz {
namespace {

using test::DoorHarness;

// A one-key menu choice: maxLen 1, autoEnter 1, echo 0.
InputResult menuKey(Visit& v) {
  return GetInput(v, {.maxLen = 1, .echoFg = 10, .autoEnter = true, .promptFg = 11});
}
// A chat-style line: no limit, echoed in light green.
InputResult chatLine(Visit& v) {
  return GetInput(v, {.echoFg = 10, .autoEnter = true, .promptFg = 11, .echo = true});
}

struct CallerScreen {
  explicit CallerScreen(const test::FakeLine& line) { screen.feed(line.sent()); }
  std::string row(int r, int col = 1, int count = 80) const { return screen.text(r, col, count); }
  test::VtermScreen screen;
};

TEST(KeyCode, FirstCharacterLowSecondHigh) {
  Visit v;
  const std::pair<std::string, i16> cases[] = {
      {"", 0},
      {"A", 65},
      {"\r", 13},
      {test::extendedKey(0x48), 0x4800},
      {test::extendedKey(0x44), 0x4400},
      {test::extendedKey(0x2D), 0x2D00},
  };
  for (const auto& [key, code] : cases) {
    EXPECT_EQ(KeyCode(v, key), code);
    EXPECT_EQ(v.input.LastKeyCode, code);
  }
}

TEST(GetInput, OneKeyMenuEndsAtOnceFromEitherSideAndShowsNothing) {
  struct Case {
    bool fromSysop;
    std::string key;
    std::string result;
  };
  const Case cases[] = {
      {false, "c", "c"},
      {true, "c", "c"},
      {false, "\r", ""},
      {true, "\r", ""},
      {false,
       "\x7f"
       "c",
       "c"},  // byte 127 is Backspace
  };
  for (const auto& c : cases) {
    DoorHarness door;
    auto& v = door.v;
    InputResult got;
    door.remoteCaller();
    if (c.fromSysop) {
      door.press(c.key, 3000);
    } else {
      door.type(c.key, 3000);
    }
    EXPECT_EQ(door.run([&] { got = menuKey(v); }), -1);
    EXPECT_EQ(got.text, c.result);
    EXPECT_EQ(door.clock.monotonicMillis(), 3000);
    EXPECT_EQ(CallerScreen(door.line).row(1), std::string(80, ' '));
    EXPECT_EQ(v.screen.CurRow, 2);  // the closing line break
    EXPECT_EQ(door.console.text(1), std::string(80, ' '));
  }
}

TEST(GetInput, ControlAndHighBytesAreNotTyped) {
  DoorHarness door;
  auto& v = door.v;
  InputResult got;
  door.remoteCaller();
  door.type(std::string("\x1b\x01\xff\x80\x00z", 6));
  door.press(test::extendedKey(0x3B));  // F1: no entry, not a character
  door.run([&] { got = menuKey(v); });
  EXPECT_EQ(got.text, "z");
}

// Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del and F1 to F12 of an xterm, then of a
// VT220 and the Linux console (where they differ), modified keys among them.
const std::string kTerminalKeys =
    "\x1b[A\x1b[B\x1b[D\x1b[C\x1b[H\x1b[F\x1b[5~\x1b[6~\x1b[2~\x1b[3~\x1bOP\x1bOQ\x1bOR\x1bOS"
    "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"
    "\x1bOA\x1bOD\x1b[1~\x1b[4~\x1b[[A\x1b[[E\x1b[1;5C\x1b[1;2P\x1b[5;3~";

// They end no input, whatever it takes, and show nothing on either screen.
TEST(GetInput, CallersTerminalKeysTypeNothing) {
  for (const i16 maxLen : {1, 2, 0}) {
    DoorHarness door;
    auto& v = door.v;
    InputResult got;
    door.remoteCaller();
    door.type(kTerminalKeys, 1000);
    door.run([&] {
      got = GetInput(v, {.maxLen = maxLen,
                         .timeoutSecs = 10,
                         .echoFg = 12,
                         .autoEnter = true,
                         .echo = maxLen != 1});
    });
    EXPECT_TRUE(got.timedOut()) << maxLen;
    EXPECT_EQ(door.line.unread(), 0u);
    EXPECT_EQ(CallerScreen(door.line).row(1), std::string(80, ' ')) << maxLen;
    EXPECT_EQ(door.console.text(1), std::string(80, ' ')) << maxLen;
    EXPECT_EQ(door.line.sent().find('\a'), std::string::npos);
  }
}

// A key's bytes may come in separate reads; a lone ESC is decided by the byte after it, or by the
// wait when nothing comes.
TEST(GetInput, SplitSequencesAndLoneEsc) {
  constexpr std::int64_t wait = CallerKeyDecoder::kWaitMillis;
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::int64_t>> typed;
    std::string result;
  };
  const Case cases[] = {
      {"Right in three reads",
       {{"\x1b", 1000}, {"[", 1000 + wait - 1}, {"C", 1000 + 2 * wait - 2}, {"x", 5000}},
       "x"},
      {"F5 in two reads", {{"\x1b[1", 1000}, {"5~", 1200}, {"x", 5000}}, "x"},
      {"ESC, then a bracket after the wait", {{"\x1b", 1000}, {"[C", 1000 + wait + 1}}, "["},
      {"ESC, then a letter", {{"\033C", 1000}}, "C"},
  };
  for (const Case& c : cases) {
    DoorHarness door;
    auto& v = door.v;
    InputResult got;
    door.remoteCaller();
    for (const auto& [bytes, at] : c.typed) door.type(bytes, at);
    door.run([&] { got = menuKey(v); });
    EXPECT_EQ(got.text, c.result) << c.what;
  }
}

// Garbage that never ends a sequence is dropped in pieces of the longest sequence; what comes
// after is typed.
TEST(GetInput, OverlongSequenceIsDroppedAndTypingGoesOn) {
  DoorHarness door;
  auto& v = door.v;
  InputResult got;
  door.remoteCaller();
  const std::size_t most = CallerKeyDecoder::kMaxSequence;
  door.type("\x1b[" + std::string(most - 2 + 10, '1') + "ab\r");
  door.run([&] { got = chatLine(v); });
  EXPECT_EQ(got.text, std::string(10, '1') + "ab");
}

// What the caller typed before a question, held over a sysop key or waiting on the line, is
// dropped; a key sequence begun before it stays one key when its end comes after.
TEST(GetInput, TypeAheadIsDroppedBeforeAQuestion) {
  DoorHarness door;
  auto& v = door.v;
  InputResult got;
  door.remoteCaller();
  v.input.heldCallerBytes.push_back({'h', 1});
  door.type("y\r\x1b[");
  door.type("C", 300);
  door.type("n", 2000);
  door.run([&] {
    DropTypeAhead(v);
    got = menuKey(v);
  });
  EXPECT_EQ(got.text, "n");
  EXPECT_EQ(door.clock.monotonicMillis(), 2000);
}

// The caller's Backspace comes as byte 8 or, from Linux terminals, as byte 127 (DEL).
TEST(GetInput, FullInputBeepsThenBackspaceMakesRoom) {
  for (const char* backspace : {"\b", "\x7f"}) {
    DoorHarness door;
    auto& v = door.v;
    InputResult got;
    door.remoteCaller();
    door.type(std::string("abcd") + backspace + "x\r");
    door.run([&] { got = GetInput(v, {.maxLen = 3, .echoFg = 10, .promptFg = 11, .echo = true}); });
    EXPECT_EQ(got.text, "abx");
    const std::string sent = door.line.sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), '\a'), 1);
    EXPECT_NE(sent.find("\b \b"), std::string::npos);
    const CallerScreen screen(door.line);
    EXPECT_EQ(screen.row(1, 1, 4), "abx ");
    EXPECT_EQ(screen.screen.attr(1, 1), 0x0A);  // echoed in light green on black
    EXPECT_EQ(door.console.text(1, 1, 4), "abx ");
  }
}

TEST(GetInput, TimeOutEndsWithMinusOneEvenWhileTypingAndNoLineBreak) {
  DoorHarness door;
  auto& v = door.v;
  InputResult got;
  door.remoteCaller();
  for (int s = 10; s <= 300; s += 10) door.type("a", s * 1000);
  EXPECT_EQ(door.run([&] {
    got = GetInput(v, {.timeoutSecs = -240, .echoFg = 10, .promptFg = 11, .echo = true});
  }),
            -1);
  EXPECT_TRUE(got.timedOut());
  EXPECT_EQ(door.clock.monotonicMillis(), 241000);
  EXPECT_EQ(door.line.sent().find("\r\n"), std::string::npos);
  EXPECT_EQ(v.screen.CurRow, 1);
  EXPECT_EQ(CallerScreen(door.line).row(1, 1, 25), std::string(24, 'a') + " ");
}

TEST(GetInput, TimeOutCountsAcrossMidnight) {
  DoorHarness door({2026, 12, 20, 23, 59, 30});
  auto& v = door.v;
  InputResult got;
  door.remoteCaller();
  door.run([&] {
    got = GetInput(
        v, {.maxLen = 1, .timeoutSecs = 60, .echoFg = 10, .autoEnter = true, .promptFg = 11});
  });
  EXPECT_TRUE(got.timedOut());
  EXPECT_EQ(door.clock.monotonicMillis(), 61000);
}

TEST(GetInput, CallersCursorLettersAreWordsOnlyWithArrowKeys) {
  const std::tuple<i16, std::string, std::string> cases[] = {
      {0, "H\r", "H"},  {0, "P\r", "P"},   {1, "H", "UP"},  {1, "P", "DOWN"},
      {1, "K", "LEFT"}, {1, "M", "RIGHT"}, {1, "h\r", "h"},
  };
  for (const auto& [arrows, typed, result] : cases) {
    DoorHarness door;
    auto& v = door.v;
    InputResult got;
    door.remoteCaller();
    v.input.ArrowKeys = arrows;
    door.type(typed);
    door.run(
        [&] { got = GetInput(v, {.maxLen = 10, .echoFg = 10, .promptFg = 11, .echo = true}); });
    EXPECT_EQ(got.text, result) << typed;
  }
}

// What ended the input comes back with its text.
TEST(GetInput, TheResultSaysWhatEndedTheInput) {
  using Kind = InputResult::Kind;
  struct Case {
    const char* what;
    std::function<void(DoorHarness&)> script;
    Kind kind;
    std::string text;
  };
  const Case cases[] = {
      {"enter", [](DoorHarness& d) { d.type("ab\r", 1000); }, Kind::Line, "ab"},
      {"own time-out", [](DoorHarness&) {}, Kind::TimedOut, ""},
      {"caller's cursor letter",
       [](DoorHarness& d) {
         d.v.input.ArrowKeys = 1;
         d.type("aH", 1000);
       },
       Kind::CursorWord, "UP"},
      {"sysop's cursor key",
       [](DoorHarness& d) {
         d.v.input.ArrowKeys = 1;
         d.type("a", 1000);
         d.press(test::extendedKey(0x50), 2000);
       },
       Kind::CursorWord, "DOWN"},
      {"sysop's Esc in a chat",
       [](DoorHarness& d) {
         d.v.door.ChatActive = 1;
         d.type("a", 1000);
         d.press("\x1b", 2000);
       },
       Kind::Escape, "\x1b"},
      {"caller gone before start-up",
       [](DoorHarness& d) {
         d.v.timing.DoorActive = 0;
         d.type("ab", 1000);
         d.line.dropCarrier(2000);
       },
       Kind::VisitEnded, "ab"},
  };
  for (const auto& c : cases) {
    DoorHarness door;
    auto& v = door.v;
    door.remoteCaller();
    c.script(door);
    InputResult got;
    EXPECT_EQ(door.run([&] {
      got = GetInput(v, {.maxLen = 10, .timeoutSecs = 60, .echoFg = 10, .promptFg = 11});
    }),
              -1)
        << c.what;
    EXPECT_EQ(got.kind, c.kind) << c.what;
    EXPECT_EQ(got.text, c.text) << c.what;
    EXPECT_EQ(got.timedOut(), c.kind == Kind::TimedOut) << c.what;
  }
}

TEST(GetInput, CallerAndSysopInTheSamePassAreBothTaken) {
  DoorHarness door;
  auto& v = door.v;
  door.remoteCaller();
  door.type("a", 2000);
  door.press("b", 2000);
  door.run([&] {
    EXPECT_EQ(menuKey(v).text, "b");
    EXPECT_EQ(menuKey(v).text, "a");
  });
  EXPECT_EQ(door.clock.monotonicMillis(), 2000);
}

TEST(GetInput, CallersByteHeldOverASysopKeyIsNotTakenByThePromptItOpens) {
  DoorHarness door;
  auto& v = door.v;
  InputResult got;
  door.remoteCaller();
  door.type("x", 1000);
  door.press(test::extendedKey(0x44), 1000);  // F10: a chat, and its PressEnter after it
  door.press("\x1b", 2000);
  door.type("\r", 3000);
  door.type("\r", 4000);
  door.run([&] { got = GetInput(v, {.maxLen = 10, .echoFg = 10, .promptFg = 11, .echo = true}); });
  EXPECT_EQ(got.text, "x");
  EXPECT_EQ(door.clock.monotonicMillis(), 4000);
}

TEST(GetInput, SkipNewlineSuppressesOneClosingLineBreak) {
  DoorHarness door;
  auto& v = door.v;
  door.remoteCaller();
  v.input.SkipNewline = 1;
  door.type("xy");
  door.run([&] {
    menuKey(v);
    EXPECT_EQ(v.input.SkipNewline, 0);
    EXPECT_EQ(v.screen.CurRow, 1);
    menuKey(v);
    EXPECT_EQ(v.screen.CurRow, 2);
  });
}

TEST(GetInput, LongWordStaysInColumn80) {
  DoorHarness door;
  auto& v = door.v;
  InputResult got;
  door.remoteCaller();
  door.type(std::string(85, 'x') + "y\r");
  door.run([&] { got = chatLine(v); });
  EXPECT_EQ(got.text, std::string(85, 'x') + "y");
  const CallerScreen screen(door.line);
  EXPECT_EQ(screen.row(1), std::string(79, 'x') + "y");
  EXPECT_EQ(screen.row(2), std::string(80, ' '));
}

TEST(GetInput, WordWrapAndBackspaceBackOverTheWrappedRow) {
  DoorHarness door;
  auto& v = door.v;
  InputResult got;
  door.remoteCaller();
  v.screen.CurRow = 3;
  v.screen.CurCol = 1;
  std::string first;
  while (first.size() < 70) first += "word ";  // 70 characters, ending in a blank
  door.type(first + "elephants");              // the word reaches column 80
  door.clock.at(1000, [&] {
    // The partial word went to the next row, on both screens.
    const CallerScreen screen(door.line);
    EXPECT_EQ(screen.row(3), first + std::string(10, ' '));
    EXPECT_EQ(screen.row(4, 1, 10), "elephants ");
    EXPECT_EQ(door.console.text(3), first + std::string(10, ' '));
    EXPECT_EQ(door.console.text(4, 1, 10), "elephants ");
    door.type(std::string(9, '\b'));
  });
  door.clock.at(2000, [&] {
    // Emptying the new row put the cursor back at the end of the row above.
    EXPECT_EQ(v.screen.CurRow, 3);
    EXPECT_EQ(v.screen.CurCol, 71);
    EXPECT_EQ(CallerScreen(door.line).row(4), std::string(80, ' '));
    door.type("\b\r");
  });
  door.run([&] { got = chatLine(v); });
  EXPECT_EQ(got.text, first.substr(0, 69));
}

TEST(GetInput, MoreThanTwentyWrapsKeepEveryCharacter) {
  DoorHarness door;
  auto& v = door.v;
  InputResult got;
  door.remoteCaller();
  std::string text;
  while (text.size() < 25 * 80) text += "abcdefghi ";
  door.type(text + "\r");
  door.run([&] { got = chatLine(v); });
  EXPECT_EQ(got.text, text);
}

TEST(GetInput, BackspaceGoesBackTwentyRowsAtMost) {
  DoorHarness door;
  auto& v = door.v;
  InputResult got;
  door.remoteCaller();
  std::string text;
  while (text.size() < 25 * 80) text += "abcdefghi ";
  door.type(text);
  door.clock.at(1000, [&] { door.type(std::string(text.size(), '\b') + "\r"); });
  door.run([&] { got = chatLine(v); });
  // Each row holds seven words (70 characters) when it wraps: 28 wraps, and Backspace goes back
  // over the last twenty of them; the first eight rows stay.
  EXPECT_EQ(got.text, text.substr(0, 8 * 70));
}

TEST(GetInput, StatusLineIsRefreshedEveryThirtySeconds) {
  DoorHarness door;
  auto& v = door.v;
  InputResult got;
  door.remoteCaller();
  v.caller.minutesLeft = 60;
  door.clock.at(45000, [&] { v.caller.minutesLeft = 50; });
  door.clock.at(75000, [&] { v.caller.minutesLeft = 40; });
  door.type("q", 80000);
  door.run([&] { got = menuKey(v); });
  // Painted at 12:00:30 and 12:01:00; the change at 12:01:15 is not shown before 12:01:30,
  // though the minutes left are counted at every check.
  EXPECT_EQ(v.caller.minutesLeftNow, 40 - 1);
  EXPECT_EQ(door.console.text(25, 71, 3), " 49");
}

// Without a descriptor nothing would tell it that input came: whatever is due, it looks again at
// the next whole second.
TEST(InputWait, WithoutDescriptorsSleepsToTheNextWholeSecond) {
  DoorHarness door;
  auto& v = door.v;
  door.clock.at(300, [&] {});
  door.clock.advanceSeconds(0);
  door.clock.sleepMillis(300);
  const std::int64_t before = door.clock.monotonicMillis();
  waitForInput(v, 30);
  EXPECT_EQ(door.clock.monotonicMillis() - before, 700);
  waitForInput(v, 1);
  EXPECT_EQ(door.clock.monotonicMillis() - before, 1700);
}

// A key sequence of the caller waiting to be decided wakes it sooner.
TEST(InputWait, ASequenceBegunShortensTheWait) {
  DoorHarness door;
  auto& v = door.v;
  const std::int64_t before = door.clock.monotonicMillis();
  waitForInput(v, 30, 200);
  EXPECT_EQ(door.clock.monotonicMillis() - before, 200);
  waitForInput(v, 30, 0);
  EXPECT_EQ(door.clock.monotonicMillis() - before, 200);
}

TEST(InputWait, NextDueMomentOfEveryTimeRule) {
  constexpr i32 noon = 12 * 3600;
  constexpr i32 midnight = 86400;
  struct Case {
    const char* what;
    DueTimes t;
    i32 seconds;
  };
  const Case cases[] = {
      {"status refresh at the next multiple of 30 s",
       {.now = noon + 7, .lastKeyTime = noon + 7, .kbdTimeout = 240},
       23},
      {"a refresh second itself waits for the next one",
       {.now = noon + 30, .lastKeyTime = noon + 30, .kbdTimeout = 240},
       30},
      {"keyboard time-out in the first second past the limit",
       {.now = noon + 242, .lastKeyTime = noon + 3, .kbdTimeout = 240},
       2},
      {"a time-out below 60 s counts as 300",
       {.now = noon + 302, .lastKeyTime = noon + 5, .kbdTimeout = 20},
       4},
      {"past the time-out: the next second",
       {.now = noon + 250, .lastKeyTime = noon, .kbdTimeout = 240},
       1},
      {"the idle line refresh from 50 s",
       {.now = noon + 41, .lastKeyTime = noon + 1, .kbdTimeout = 240, .lineRefresh = true},
       10},
      {"every second of the window",
       {.now = noon + 52, .lastKeyTime = noon, .kbdTimeout = 240, .lineRefresh = true},
       1},
      {"after the window, the one from 110 s",
       {.now = noon + 100, .lastKeyTime = noon, .kbdTimeout = 240, .lineRefresh = true},
       10},
      {"no refresh for a local visit",
       {.now = noon + 41, .lastKeyTime = noon + 1, .kbdTimeout = 240},
       19},
      {"the input's own time-out",
       {.now = noon + 5,
        .lastKeyTime = noon + 5,
        .kbdTimeout = 240,
        .inputStart = noon,
        .inputTimeout = 10},
       6},
      {"across midnight", {.now = 2, .lastKeyTime = midnight - 230, .kbdTimeout = 240}, 9},
      {"an input's time-out across midnight",
       {.now = 2,
        .lastKeyTime = 2,
        .kbdTimeout = 240,
        .inputStart = midnight - 5,
        .inputTimeout = 10},
       4},
  };
  for (const Case& c : cases) EXPECT_EQ(secondsToNextDue(c.t), c.seconds) << c.what;
}

}  // namespace
}  // namespace qz
