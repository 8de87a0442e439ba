/*
 * Tests how the sysop's keys act on a caller's visit: time, security level, flags, display on and
 * off, chat, the DOS shell and the repaint of the caller's screen. A test sets up a remote caller
 * on a DoorHarness, then either hands a key straight to SysopKey or schedules keys by clock
 * milliseconds and runs an input that meets them on its way. Results are read from the Visit's
 * fields, from the local console, and from the bytes sent to the caller, rendered by a
 * VtermScreen. Schedules must be set before door.run, which gives -1 when the body came to its end
 * and 0 when the door exited. The shell tests put a ShellConsole in place of the harness's
 * console, since they need one that has a terminal.
 */
#include "door/sysop_key.h"

#include <gtest/gtest.h>

#include <deque>

#include "door/console_watch.h"
#include "door/get_input.h"
#include "screen/display.h"
#include "screen/screen_state.h"
#include "screen/text_attr.h"
#include "support/door_harness.h"
#include "support/vterm_screen.h"

namespace qz {
namespace {

using test::DoorHarness;
using test::extendedKey;

// The sysop's keys by their scan codes.
const std::string kUp = extendedKey(0x48), kDown = extendedKey(0x50), kLeft = extendedKey(0x4B),
                  kRight = extendedKey(0x4D), kPgUp = extendedKey(0x49), kPgDn = extendedKey(0x51),
                  kIns = extendedKey(0x52), kDel = extendedKey(0x53), kHome = extendedKey(0x47),
                  kF3 = extendedKey(0x3D), kF4 = extendedKey(0x3E), kF5 = extendedKey(0x3F),
                  kF7 = extendedKey(0x41), kF8 = extendedKey(0x42), kF9 = extendedKey(0x43),
                  kF10 = extendedKey(0x44), kAltX = extendedKey(0x2D), kAltN = extendedKey(0x31);

// The caller's screen, rows 1 to 23.
std::string callerScreenText(const test::FakeLine& line) {
  // The whole output since the start is rendered anew on each call, so the text is what the caller
  // sees now: anything cleared or painted over since is not found.
  test::VtermScreen screen;
  screen.feed(line.sent());
  std::string text;
  for (int row = 1; row <= 23; ++row) text += screen.text(row) + "\n";
  return text;
}

// The running input that most tests press their keys into. It has no autoEnter and no time-out of
// its own, so a test must schedule an Enter, unless an arrow key or the door's exit ends it
// sooner.
InputResult lineInput(Visit& v) {
  return GetInput(v, {.maxLen = 20, .echoFg = 10, .promptFg = 11, .echo = true});
}

TEST(SysopKey, TimeAndLevelKeys) {
  struct Case {
    std::string key;
    // Put into ArrowKeys. At 0 the arrows are the sysop's and change time and level; at 1 they end
    // the input with their name as its text, and PgUp, PgDn, Ins and Del do the sysop's work
    // instead.
    i16 arrows;
    // Counted as time taken, so the sign is the reverse of what one expects: Up gives the caller
    // five minutes and leaves -5, Down takes five and leaves 5.
    i16 adjustment;
    i32 level;
    const char* result;  // how the running input ended
  };
  const Case cases[] = {
      {kUp, 0, -5, 100, "q"},     {kDown, 0, 5, 100, "q"},    {kLeft, 0, 0, 99, "q"},
      {kRight, 0, 0, 101, "q"},   {kPgUp, 0, 0, 100, "q"},    {kPgDn, 0, 0, 100, "q"},
      {kIns, 0, 0, 100, "q"},     {kDel, 0, 0, 100, "q"},     {kUp, 1, 0, 100, "UP"},
      {kDown, 1, 0, 100, "DOWN"}, {kLeft, 1, 0, 100, "LEFT"}, {kRight, 1, 0, 100, "RIGHT"},
      {kPgUp, 1, -5, 100, "q"},   {kPgDn, 1, 5, 100, "q"},    {kIns, 1, 0, 101, "q"},
      {kDel, 1, 0, 99, "q"},
  };
  for (const auto& c : cases) {
    DoorHarness door;
    auto& v = door.v;
    InputResult got;
    door.remoteCaller();
    v.caller.securityLevel = 100;
    v.input.ArrowKeys = c.arrows;
    door.press(c.key, 1000);
    // Typed a second after the key under test. A result of "q" thus shows that the key neither
    // ended the input nor got into its text.
    door.type("q\r", 2000);
    door.run([&] { got = lineInput(v); });
    EXPECT_EQ(v.caller.timeAdjustment, c.adjustment) << KeyCode(v, c.key) << " " << c.arrows;
    EXPECT_EQ(v.caller.securityLevel, c.level) << KeyCode(v, c.key) << " " << c.arrows;
    EXPECT_EQ(got.text, c.result) << KeyCode(v, c.key) << " " << c.arrows;
  }
}

TEST(SysopKey, UpWithThreeMinutesLeftGivesEightAtOnce) {
  DoorHarness door;
  auto& v = door.v;
  door.remoteCaller();
  v.caller.minutesLeft = 3;
  v.caller.minutesLeftNow = 3;
  door.press(kUp, 1000);
  // Looks half a second after the key, with the input still waiting, so both the count and the
  // status row must have changed through the key itself: 3 + 5 = 8.
  door.clock.at(1500, [&] {
    EXPECT_EQ(v.caller.minutesLeftNow, 8);
    EXPECT_EQ(door.console.text(25, 71, 3), "  8");
    door.type("\r");
  });
  door.run([&] { lineInput(v); });
}

// Time given or taken stops where 16 bits end, with the minutes left as the keys left them:
// more time never turns into none, and the time expires only when it has run out.
TEST(SysopKey, TimeKeysStopWhereSixteenBitsEnd) {
  struct Case {
    const char* what;
    std::string key;
    int presses;
    i16 minutesLeft;
    i16 adjustment;  // before
    i16 adjustmentAfter;
    i16 leftAfter;
    bool expired;
  };
  // The bound comes from the minutes left, not from the adjustment alone: with 60 minutes the
  // adjustment stops at 60 - 32767 = -32707. From -32705 there are 32765 minutes left, so the next
  // Up adds only 2 of its 5. An adjustment already at -32768 is kept, and only the minutes left
  // are capped. In the last case 32765 + 5 is cut to 32767, which leaves 32767 - 32767 = 0.
  const Case cases[] = {
      {"Up 6600 times", kUp, 6600, 60, 0, -32707, 32767, false},
      {"Up at the most", kUp, 2, 60, -32705, -32707, 32767, false},
      {"Up from below the most", kUp, 1, 60, -32768, -32768, 32767, false},
      {"Down at the least", kDown, 1, 32767, 32765, 32767, 0, true},
  };
  for (const auto& c : cases) {
    DoorHarness door;
    auto& v = door.v;
    door.remoteCaller();
    v.caller.minutesLeft = c.minutesLeft;
    v.caller.timeAdjustment = c.adjustment;
    door.clock.at(1000, [&] {
      for (int n = 0; n < c.presses; ++n) door.console.press(c.key);
    });
    door.type("q\r", 2000);
    // The status of the run is not compared, because it differs by case: the caller whose time has
    // expired is sent out of the door, the others finish the input.
    door.run([&] { lineInput(v); });
    EXPECT_EQ(v.caller.timeAdjustment, c.adjustmentAfter) << c.what;
    EXPECT_EQ(v.caller.minutesLeftNow, c.leftAfter) << c.what;
    EXPECT_EQ(callerScreenText(door.line).find("expired") != std::string::npos, c.expired)
        << c.what;
  }
}

TEST(SysopKey, F8SendsTheCallerBackWithGoodbye) {
  DoorHarness door;
  auto& v = door.v;
  door.remoteCaller();
  door.press(kF8, 1000);
  EXPECT_EQ(door.run([&] { lineInput(v); }), 0);
  EXPECT_NE(callerScreenText(door.line).find("Thank you for using Q&Z Lotto!"), std::string::npos);
}

TEST(SysopKey, FlagTogglesShowTheHelpWithTheNewSetting) {
  struct Case {
    std::string key;
    bool CallerRecord::*flag;
    // Column in row 25 of the console where the help line shows this flag's Y or N.
    int col;
  };
  const Case cases[] = {{kF3, &CallerRecord::printerOn, 12},
                        {kF4, &CallerRecord::pageBell, 24},
                        {kF7, &CallerRecord::callerAlarm, 47}};
  for (const auto& c : cases) {
    // Starting from both settings tells a toggle from a key that only switches on or only switches
    // off.
    for (bool before : {false, true}) {
      DoorHarness door;
      auto& v = door.v;
      door.remoteCaller();
      v.caller.*c.flag = before;
      door.run([&] { SysopKey(v, KeyCode(v, c.key)); });
      const bool after = !before;
      EXPECT_EQ(v.caller.*c.flag, after) << c.col << " " << before;
      EXPECT_EQ(v.screen.HelpShown, 1);
      EXPECT_EQ(door.console.text(25, c.col, 1), after ? "Y" : "N");
    }
  }
}

TEST(SysopKey, HomeSwapsHelpAndStatus) {
  DoorHarness door;
  auto& v = door.v;
  door.remoteCaller();
  SysopKey(v, KeyCode(v, kHome));
  EXPECT_EQ(v.screen.HelpShown, 1);
  EXPECT_EQ(door.console.text(25, 3, 8), "F3=Print");
  SysopKey(v, KeyCode(v, kHome));
  EXPECT_EQ(v.screen.HelpShown, 0);
  EXPECT_EQ(door.console.text(25, 60, 9), "HOME=Help");
}

TEST(SysopKey, SysopFlagOnlyForPcboard) {
  struct Case {
    DropFileKind kind;
    std::string key;
    std::string before, after;
  };
  // A key puts its own letter in the flag, and pressed again it blanks it. Another letter is
  // replaced rather than cleared, as Alt-N turns X into N. With any kind but the two PCBoard
  // files, here DOOR.SYS, the flag stays as it was.
  const Case cases[] = {
      {kDropPcboardSys, kAltX, " ", "X"}, {kDropPcboardSys, kAltX, "X", " "},
      {kDropUsersSys, kAltN, "X", "N"},   {kDropUsersSys, kAltN, "N", " "},
      {kDropDoorSys, kAltX, " ", " "},
  };
  for (const auto& c : cases) {
    DoorHarness door;
    auto& v = door.v;
    door.remoteCaller();
    v.caller.dropFileKind = c.kind;
    v.caller.sysopFlagChar = c.before;
    SysopKey(v, KeyCode(v, c.key));
    EXPECT_EQ(v.caller.sysopFlagChar, c.after);
  }
}

TEST(SysopKey, F9TwiceRestoresTheStatusRowsAndLeavesTheTextBlank) {
  DoorHarness door;
  auto& v = door.v;
  door.remoteCaller();
  Display(v, "some text", {.fg = 15, .row = 5, .col = 1});
  SysopKey(v, KeyCode(v, kF9));
  EXPECT_FALSE(v.caller.screenDisplay);
  for (int row : {5, 24, 25}) EXPECT_EQ(door.console.text(row), std::string(80, ' ')) << row;
  // Nothing reaches the console while the display is off; the caller still gets it.
  door.console.takeOutput();
  Display(v, "hidden", {.fg = 15, .row = 6, .col = 1});
  EXPECT_EQ(door.console.output(), "");
  EXPECT_NE(door.line.sent().find("hidden"), std::string::npos);
  SysopKey(v, KeyCode(v, kF9));
  EXPECT_TRUE(v.caller.screenDisplay);
  // Row 5 was shown before F9 and row 6 was sent while the display was off; neither comes back, as
  // only the status rows are painted again.
  EXPECT_EQ(door.console.text(5), std::string(80, ' '));
  EXPECT_EQ(door.console.text(6), std::string(80, ' '));
  EXPECT_EQ(door.console.text(25, 60, 9), "HOME=Help");
  EXPECT_EQ(door.console.attr(24, 40), 0x70);  // black on light grey
  EXPECT_EQ(door.console.cursor(), (platform::CursorPos{1, 1}));
}

TEST(SysopChat, BothSidesTypeUntilTheSysopsEscAndTheMinutesAreGivenBack) {
  DoorHarness door;
  auto& v = door.v;
  InputResult got;
  door.remoteCaller();
  Display(v, "menu screen", {.fg = 14, .bg = 1, .row = 2, .col = 5});
  // Moves the input away from the menu text in row 2, so that its echo cannot disturb the cells
  // compared at the end.
  v.screen.CurRow = 10;
  v.screen.CurCol = 30;
  door.type("a", 500);  // an input in progress
  door.type("b", 1500);
  door.press(kF10, 2500);
  door.type("hi there\r", 4000);
  door.press("h", 5000);
  door.press("\r", 5100);
  door.type("\x1b", 6000);  // the caller's Esc is only a control character
  // The sysop keeps typing now and then: no keyboard time-out during seven minutes.
  for (int s = 100; s <= 400; s += 100) door.press(".", s * 1000);
  // 425 seconds is 12:07:05, which gives the 12:07 in the closing message and the seven minutes
  // handed back as an adjustment of -7.
  door.clock.at(425000, [&] {
    EXPECT_EQ(v.door.ChatActive, 1);
    const std::string screen = callerScreenText(door.line);
    EXPECT_NE(screen.find("Sysop CHAT active at 12:00"), std::string::npos);
    EXPECT_NE(screen.find("hi there"), std::string::npos);
    door.console.press("\x1b");
  });
  door.clock.at(426000, [&] {
    EXPECT_EQ(v.door.ChatActive, 0);
    EXPECT_NE(callerScreenText(door.line).find("Sysop CHAT ended at 12:07"), std::string::npos);
    door.type("\r");  // the PressEnter after the chat
  });
  // Must come after the Enter at 426000: until then the chat's PressEnter is waiting, and the
  // interrupted input would not get the "c".
  door.type("c\r", 427000);
  EXPECT_EQ(door.run([&] { got = lineInput(v); }), -1);
  EXPECT_EQ(v.caller.timeAdjustment, -7);
  EXPECT_EQ(got.text, "abc");  // the interrupted input went on
  // Both screens are the menu screen again.
  test::VtermScreen screen;
  screen.feed(door.line.sent());
  EXPECT_EQ(screen.text(2, 5, 11), "menu screen");
  // Background 1 in the high four bits and foreground 14 in the low four, as the menu was
  // displayed before the chat.
  EXPECT_EQ(screen.attr(2, 5), 0x1E);
  EXPECT_EQ(door.console.text(2, 5, 11), "menu screen");
  // Row 2, column 5 is cell (2 - 1) * 80 + (5 - 1) = 84. The low byte holds the character, the
  // high byte the attribute.
  EXPECT_EQ(v.screen.ScreenBuf[80 + 4] & 0xFF, 'm');
}

TEST(SysopChat, ChatIsShownLocallyEvenWithTheDisplayOff) {
  DoorHarness door;
  auto& v = door.v;
  door.remoteCaller();
  v.caller.screenDisplay = false;
  door.press(kF10, 1000);
  door.clock.at(2000, [&] {
    EXPECT_TRUE(v.caller.screenDisplay);
    EXPECT_EQ(door.console.text(1, 1, 20), "Sysop CHAT active at");
    door.console.press("\x1b");
  });
  // Two Enters are needed: the first answers the PressEnter after the chat, the second ends the
  // input itself.
  door.type("\r", 3000);
  door.type("\r", 4000);
  door.run([&] { lineInput(v); });
  EXPECT_FALSE(v.caller.screenDisplay);
  EXPECT_EQ(door.console.text(1), std::string(80, ' '));
}

// A console with a terminal, for the shell.
class ShellConsole final : public platform::Console {
 public:
  ShellConsole() : Console(true) {}
  void press(std::string key) { keys.push_back(std::move(key)); }
  bool hasTerminal() const override { return true; }
  std::string readKey() override {
    // An empty string means no key is waiting; calling front() on an empty deque would be
    // undefined.
    if (keys.empty()) return {};
    std::string key = keys.front();
    keys.pop_front();
    return key;
  }
  // Answers at once whatever time-out it is given, so the console never holds up a test in real
  // time.
  bool waitForKey(int) override { return !keys.empty(); }
  int keyboardFd() const override { return -1; }
  // suspend, resume and the test's own shell step add to one string, so a single comparison checks
  // their order as well as their number.
  void suspend() override { events += "suspend "; }
  void resume() override { events += "resume "; }
  void restore() override {}
  void restoreFromSignal() noexcept override {}

  std::deque<std::string> keys;
  std::string events;

 protected:
  // Output is dropped, so tests with this console check the caller's line and the Visit's fields
  // instead of local screen text.
  void emit(std::string_view) override {}
};

TEST(SysopShell, CallerIsToldAndBothScreensAreRepaintedAfter) {
  DoorHarness door;
  auto& v = door.v;
  InputResult got;
  // Takes the place of the harness's console in the visit; the sysop's keys must then be pressed
  // on this object.
  ShellConsole& console = test::fitted(v.machine.console, std::make_unique<ShellConsole>());
  door.remoteCaller();
  Display(v, "menu screen", {.fg = 14, .bg = 1, .row = 2, .col = 5});
  v.screen.CurRow = 10;
  v.screen.CurCol = 30;
  door.type("a", 500);
  door.type("b", 1500);
  door.clock.at(2500, [&] { console.press(kF5); });
  door.shell.during = [&] {
    console.events += "shell ";
    EXPECT_NE(callerScreenText(door.line).find("Sysop has exited to DOS ..."), std::string::npos);
    door.clock.advanceSeconds(600);  // ten minutes in the shell: not the caller's idleness
  };
  // The shell starts at 2500 and takes 600 seconds, so the door is back at about 602500 and by now
  // waits at its PressEnter.
  door.clock.at(605000, [&] {
    EXPECT_NE(callerScreenText(door.line).find("I'm back. Thanks for waiting!"), std::string::npos);
    door.type("\r");
  });
  door.type("c\r", 606000);
  EXPECT_EQ(door.run([&] { got = lineInput(v); }), -1);
  EXPECT_EQ(door.shell.runs, 1);
  EXPECT_EQ(console.events, "suspend shell resume ");
  EXPECT_EQ(got.text, "abc");
  test::VtermScreen screen;
  screen.feed(door.line.sent());
  EXPECT_EQ(screen.text(2, 5, 11), "menu screen");
  EXPECT_EQ(v.screen.CurRow, 11);  // the input went on from row 10 and ended with a line break
}

// The prompt's name WHO lists (the fifth field): the input's own, the chat's or the shell's while
// they run, and the input's again when they end.
TEST(SysopKey, ChatAndShellNameThePromptForTheirTimeOnly) {
  for (const bool chat : {true, false}) {
    DoorHarness door;
    auto& v = door.v;
    ShellConsole& console = test::fitted(v.machine.console, std::make_unique<ShellConsole>());
    door.remoteCaller();
    const auto promptShown = [&] {
      std::string fields = watchStatusFields(v);
      // Each pass removes one field with its tab, leaving the fifth in front. Without a tab, npos
      // + 1 wraps to 0 and nothing is erased.
      for (int i = 0; i < 4; ++i) fields.erase(0, fields.find('\t') + 1);
      return fields.substr(0, fields.find('\t'));
    };
    std::vector<std::string> shown;
    door.clock.at(1000, [&] {
      shown.push_back(promptShown());
      console.press(chat ? kF10 : kF5);
    });
    door.shell.during = [&] { shown.push_back(promptShown()); };
    // In the chat case this is the only look at the inner name. In the shell case the shell has
    // already returned but its PressEnter still waits, so "shell" is seen a second time, after the
    // look taken by shell.during.
    door.clock.at(2000, [&] {
      shown.push_back(promptShown());
      if (chat) console.press("\x1b");
    });
    door.type("\r", 3000);  // the PressEnter after the chat or the shell
    door.type("x\r", 4000);
    door.clock.at(3500, [&] { shown.push_back(promptShown()); });
    InputResult got;
    door.run([&] {
      got = GetInput(v, {.maxLen = 20, .echoFg = 10, .promptFg = 11, .promptName = "menu"});
    });
    EXPECT_EQ(got.text, "x");
    const std::string inner = chat ? "chat" : "shell";
    const std::vector<std::string> expected =
        chat ? std::vector<std::string>{"menu", inner, "menu"}
             : std::vector<std::string>{"menu", inner, inner, "menu"};
    EXPECT_EQ(shown, expected) << inner;
  }
}

TEST(RedrawRemote, RepaintsRowsOneTo23FromScreenBuf) {
  DoorHarness door;
  auto& v = door.v;
  door.remoteCaller();
  // Fills all 25 rows although 23 are repainted. As 80 is not a multiple of 26, each row starts
  // two letters further on than the one above, so a row painted in the wrong place is noticed.
  for (int i = 0; i < 2000; ++i) {
    const int row = i / 80;
    // Not blinking in the first cell: right after the clear the caller's terminal is still bold.
    const std::uint8_t attr = PackAttr(static_cast<i16>(row % 15 + 1 + (row % 4 == 1 ? 16 : 0)),
                                       static_cast<i16>(i % 7 == 0 ? 4 : 0));
    // Attribute in the high byte, character in the low one: cell 1 has foreground 1, background 0
    // and the letter B, which makes 0x0142.
    v.screen.ScreenBuf[static_cast<std::size_t>(i)] =
        static_cast<std::uint16_t>(attr << 8 | ('A' + (i % 26)));
  }
  RedrawRemote(v);
  test::VtermScreen screen;
  screen.feed(door.line.sent());
  for (int i = 0; i < 23 * 80; ++i) {
    const int row = i / 80 + 1;
    const int col = i % 80 + 1;
    // ASSERT rather than EXPECT, so a shifted repaint stops at its first wrong cell instead of
    // reporting up to 1840 of them.
    ASSERT_EQ(screen.text(row, col, 1), std::string(1, static_cast<char>('A' + (i % 26))))
        << row << "," << col;
    ASSERT_EQ(screen.attr(row, col), v.screen.ScreenBuf[static_cast<std::size_t>(i)] >> 8)
        << row << "," << col;
  }
  // The buffer has letters for this row too, so blanks here also show that the repaint stops at
  // row 23.
  EXPECT_EQ(screen.text(24), std::string(80, ' '));  // no line break after row 23
}

}  // namespace
}  // namespace qz
