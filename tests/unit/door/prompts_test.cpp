/*
 * Runs the two "Press <ENTER>" prompts inside a DoorHarness and checks what the caller is sent,
 * what the console shows, where the tracked cursor ends up and which key comes back. The visit is
 * set up first, and keys or checks meant for the time of the wait are put on the harness clock
 * before door.run, which does not return until the prompt is over. The bytes sent are then
 * compared as they are or rendered on a virtual terminal.
 */
#include "door/prompts.h"

#include <gtest/gtest.h>

#include "door/get_input.h"
#include "screen/screen_state.h"
#include "support/door_harness.h"
#include "support/vterm_screen.h"

namespace qz {
namespace {

using test::DoorHarness;

TEST(PressEnter, AnsiPromptCentredOnRow23ThenRemoved) {
  DoorHarness door;
  auto& v = door.v;
  InputResult got;
  door.remoteCaller();
  v.screen.CurRow = 5;
  v.screen.CurCol = 7;
  // The prompt is gone again once it is answered, so it has to be looked at during the wait. The
  // key that ends the wait is typed after these checks, from the same callback.
  door.clock.at(1000, [&] {
    test::VtermScreen screen;
    screen.feed(door.line.sent());
    EXPECT_EQ(screen.text(23, 26, 27), " Press <ENTER> to Continue ");
    EXPECT_EQ(screen.attr(23, 26), 0x0C);         // light red
    // The text starts in column 26 with a blank, so column 34 is the first E of ENTER.
    EXPECT_EQ(screen.attr(23, 34), 0x80 | 0x0F);  // ENTER blinks in bright white
    EXPECT_EQ(door.console.text(23, 26, 27), " Press <ENTER> to Continue ");
    door.type("x");
  });
  EXPECT_EQ(door.run([&] { got = PressEnter(v); }), -1);
  // A key other than Enter ends the wait too, and is handed back.
  EXPECT_EQ(got.text, "x");
  test::VtermScreen screen;
  screen.feed(door.line.sent());
  EXPECT_EQ(screen.text(23), std::string(80, ' '));
  // The remembered position is where the clearing of row 23 left the tracked cursor.
  EXPECT_EQ(v.screen.CurRow, 23);
  EXPECT_EQ(v.screen.CurCol, 1);
}

TEST(PressEnter, LocalRunGetsTheOldCursorBack) {
  DoorHarness door;
  auto& v = door.v;
  door.localVisit();
  v.screen.CurRow = 5;
  v.screen.CurCol = 7;
  // press is the local keyboard, type the caller's.
  door.press("\r", 1000);
  door.run([&] { PressEnter(v); });
  EXPECT_EQ(v.screen.CurRow, 5);
  EXPECT_EQ(v.screen.CurCol, 7);
  EXPECT_EQ(door.console.text(23), std::string(80, ' '));
  EXPECT_EQ(door.line.sent(), "");
}

TEST(PressEnter, OnRow23TheScreenScrollsFirst) {
  DoorHarness door;
  auto& v = door.v;
  door.remoteCaller();
  v.screen.CurRow = 23;
  v.screen.CurCol = 40;
  door.type("\r");
  // These must be the very first bytes sent, so that what stood on row 23 has moved up before the
  // prompt is painted there.
  door.run([&] { PressEnter(v); });
  // NewLines 1 on row 23: CR LF and one more for the caller's 24-line screen.
  EXPECT_EQ(door.line.sent().substr(0, 4), "\r\n\r\n");
}

TEST(PressEnter, PlainCallersGetTheTextOnALineOfItsOwn) {
  struct Case {
    InputResult (*prompt)(Visit&);
    std::string text;
  };
  const Case cases[] = {
      {PressEnter, std::string(27, ' ') + " Press <ENTER> to Continue "},
      {PressEnterOrExit, std::string(20, ' ') + "Press <ENTER> to Continue or <E> to Exit"},
  };
  for (const auto& c : cases) {
    DoorHarness door;
    auto& v = door.v;
    InputResult got;
    door.remoteCaller();
    v.caller.ansiTerminal = false;
    v.screen.CurRow = 5;
    door.type("e");
    door.run([&] { got = c.prompt(v); });
    EXPECT_EQ(got.text, "e");
    const std::string sent = door.line.sent();
    const std::size_t at = sent.find(c.text);
    // Stops the case here, since the position is used below to cut the text.
    ASSERT_NE(at, std::string::npos);
    // The line break after the text, and none of GetInput's own.
    EXPECT_EQ(sent.substr(at + c.text.size()), "\r\n\r\n");
  }
}

TEST(PressEnterOrExit, AnsiPromptOffersE) {
  DoorHarness door;
  auto& v = door.v;
  InputResult got;
  door.remoteCaller();
  door.clock.at(1000, [&] {
    test::VtermScreen screen;
    screen.feed(door.line.sent());
    // 42 characters from column 19 leave 18 columns free on the left and 20 on the right.
    EXPECT_EQ(screen.text(23, 19, 42), " Press <ENTER> to Continue or <E> to Exit ");
    door.type("E");
  });
  door.run([&] { got = PressEnterOrExit(v); });
  EXPECT_EQ(got.text, "E");
}

TEST(PressEnter, TheSysopKeysWorkDuringTheWait) {
  DoorHarness door;
  auto& v = door.v;
  door.remoteCaller();
  door.press(test::extendedKey(0x48), 1000);  // Up: five more minutes
  door.type("\r", 2000);
  door.run([&] { PressEnter(v); });
  // Added minutes are stored as a negative adjustment.
  EXPECT_EQ(v.caller.timeAdjustment, -5);
  // The Up key at 1000 did not end the wait; the Enter at 2000 did.
  EXPECT_EQ(door.clock.monotonicMillis(), 2000);
}

}  // namespace
}  // namespace qz
