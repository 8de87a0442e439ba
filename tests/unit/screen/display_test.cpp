/*
 * Checks what the screen output functions do to three things at once: the bytes sent to the remote
 * caller, the sysop's console, and the cursor position tracked in the visit. Most tests set the
 * caller's flags or the tracked cursor, make one call and compare the recorded line, the fake
 * console or both. The last two tests feed bytes to two terminal emulators that wrap at column 80
 * differently, and the final one shows that a full row still comes out the same on both.
 */
#include "screen/display.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "screen/paint.h"
#include "screen_fixture.h"
#include "support/vterm_screen.h"

namespace qz {
namespace {

using test::ScreenTest;

const std::string kEsc = "\x1b";

// One row of the table that DisplayTable runs. A centred text shows how the fields relate: 27
// visible characters on an 80-column row start at column 26, so the position sent is 3;26 and
// curCol is 26 + 27 = 53. Mark-up characters do not count towards the width.
struct DisplayCase {
  // Becomes part of the test's name after punctuation and blanks are replaced, so two names must
  // still differ once that is done.
  const char* name;
  std::string text;
  DisplayOptions options;
  std::string sent;     // what the caller receives
  // Stops at 80: a full row from column 1 is expected to leave 80 here, not 81.
  std::int16_t curCol;  // the tracked column afterwards
};

// The caller is remote, ANSI and colour; the tracked cursor starts at row 7, column 9.
const DisplayCase kAnsiCases[] = {
    {"worked example",
     "(`Y`/`N`)",
     {.fg = 15, .row = 5, .col = 10, .markup = true},
     "\x1b[5;10f\x1b[1;37;40m(\x1b[0m\x1b[1;32;40mY\x1b[0m\x1b[1;37;40m/\x1b[0m\x1b[1;32;40mN"
     "\x1b[0m\x1b[1;37;40m)\x1b[0m",
     15},
    {"empty text", "", {.fg = 15, .row = 1, .col = 1}, "\x1b[1;1f\x1b[1;37;40m\x1b[0m", 1},
    {"empty text with beep",
     "",
     {.fg = 15, .beep = true, .row = 1, .col = 1},
     "\x1b[1;1f\x1b[1;37;40m\x1b[0m\a",
     1},
    {"row and column 0 keep the tracked cursor",
     "ab",
     {.fg = 2, .bg = 1},
     "\x1b[7;9f\x1b[0;32;44mab\x1b[0m",
     11},
    {"row 30 and column 95",
     "x",
     {.fg = 7, .row = 30, .col = 95},
     "\x1b[23;80f\x1b[0;37;40mx\x1b[0m",
     80},
    {"centred 27 characters",
     std::string(27, 'c'),
     {.fg = 7, .row = 3, .col = 5, .center = true},
     "\x1b[3;26f\x1b[0;37;40m" + std::string(27, 'c') + "\x1b[0m",
     53},
    {"centred 79 characters",
     std::string(79, 'c'),
     {.fg = 7, .row = 3, .col = 5, .center = true},
     "\x1b[3;1f\x1b[0;37;40m" + std::string(79, 'c') + "\x1b[0m",
     80},
    {"centred 80 characters",
     std::string(80, 'c'),
     {.fg = 7, .row = 3, .col = 5, .center = true},
     "\x1b[3;1f\x1b[0;37;40m" + std::string(80, 'c') + "\x1b[0m",
     80},
    {"81 characters are not centred",
     std::string(81, 'c'),
     {.fg = 7, .row = 3, .col = 5, .center = true},
     "\x1b[3;5f\x1b[0;37;40m" + std::string(81, 'c') + "\x1b[0m",
     80},
    {"centre counts the visible text",
     " Press <%}ENTER}> to Continue ",
     {.fg = 12, .row = 23, .col = 1, .center = true, .markup = true},
     "\x1b[23;26f\x1b[1;31;40m Press <\x1b[0m\x1b[1;37;40m\x1b[5;37;40mENTER\x1b[0m"
     "\x1b[1;31;40m> to Continue \x1b[0m",
     53},
    {"a lone @ stays",
     "a@b",
     {.fg = 15, .row = 1, .col = 1, .markup = true},
     "\x1b[1;1f\x1b[1;37;40ma@b\x1b[0m",
     4},
    {"%* makes the stretch dark and blinking",
     "%*@word@",
     {.fg = 15, .row = 2, .col = 1, .markup = true},
     "\x1b[2;1f\x1b[1;37;40m\x1b[0m\x1b[5;36;40mword\x1b[0m\x1b[1;37;40m\x1b[0m",
     5},
    {"*% does the same",
     "*%@word@",
     {.fg = 15, .row = 2, .col = 1, .markup = true},
     "\x1b[2;1f\x1b[1;37;40m\x1b[0m\x1b[5;36;40mword\x1b[0m\x1b[1;37;40m\x1b[0m",
     5},
    {"* alone makes it dark",
     "from the last *^7^ days",
     {.fg = 10, .row = 1, .col = 1, .markup = true},
     "\x1b[1;1f\x1b[1;32;40mfrom the last \x1b[0m\x1b[0;31;40m7\x1b[0m\x1b[1;32;40m days\x1b[0m",
     21},
    {"a pair inside a pair returns to fg",
     "a{b@c@d{e",
     {.fg = 7, .row = 1, .col = 1, .markup = true},
     "\x1b[1;1f\x1b[0;37;40ma\x1b[0m\x1b[1;33;40mb\x1b[0m\x1b[1;36;40mc\x1b[0m\x1b[0;37;40md"
     "\x1b[0m\x1b[0;37;40me\x1b[0m",
     6},
    {"blink with fg 15 doubles the sequence",
     "x",
     {.fg = 15, .blink = true, .row = 1, .col = 1},
     "\x1b[1;1f\x1b[1;37;40m\x1b[5;37;40mx\x1b[0m",
     2},
    {"blink with fg 7",
     "x",
     {.fg = 7, .blink = true, .row = 1, .col = 1},
     "\x1b[1;1f\x1b[5;37;40mx\x1b[0m",
     2},
    {"blink leaves a stretch without % steady",
     "a{b{c",
     {.fg = 7, .blink = true, .row = 1, .col = 1, .markup = true},
     "\x1b[1;1f\x1b[5;37;40ma\x1b[0m\x1b[1;33;40mb\x1b[0m\x1b[5;37;40mc\x1b[0m",
     4},
    {"mark-up off shows the delimiters",
     "{a{",
     {.fg = 7, .row = 1, .col = 1},
     "\x1b[1;1f\x1b[0;37;40m{a{\x1b[0m",
     4},
    {"upper case",
     "Abc",
     {.fg = 7, .row = 1, .col = 1, .textCase = TextCase::Upper},
     "\x1b[1;1f\x1b[0;37;40mABC\x1b[0m",
     4},
    {"lower case",
     "AbC",
     {.fg = 7, .row = 1, .col = 1, .textCase = TextCase::Lower},
     "\x1b[1;1f\x1b[0;37;40mabc\x1b[0m",
     4},
};

// The TEST_F tests below share this fixture with the table. Only the TEST_P body may call
// GetParam, because a parameter exists only in the instantiated suite.
class DisplayTable : public ScreenTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(DisplayTable, SendsTheExactBytes) {
  const DisplayCase& c = GetParam();
  // Row 7 and column 9 are used by a case that leaves row and column at 0: its two characters go
  // out at 7;9 and leave the column at 11. The other cases name their own position and must not be
  // affected by these values.
  v.screen.CurRow = 7;
  v.screen.CurCol = 9;
  Display(v, c.text, c.options);
  EXPECT_EQ(line.sent, c.sent);
  EXPECT_EQ(v.screen.CurCol, c.curCol);
  EXPECT_EQ(v.screen.RawText, 0);
}

// GoogleTest accepts only letters, digits and underscores in a parameterised test's name, so each
// other character of the case name becomes an underscore.
INSTANTIATE_TEST_SUITE_P(Ansi, DisplayTable, ::testing::ValuesIn(kAnsiCases), [](const auto& info) {
  std::string name;
  for (char ch : std::string(info.param.name)) {
    // The cast is needed because std::isalnum has undefined behaviour for a negative char.
    name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  }
  return name;
});

// Turning colour off drops the colour sequences, the blinking and the switches at the delimiters,
// but the position and the closing reset are still sent. The delimiters themselves stay invisible.
TEST_F(DisplayTable, WithoutColourPositionsButSendsPlainText) {
  v.caller.colorGraphics = false;
  Display(v, "(`Y`/`N`)", {.fg = 15, .blink = true, .row = 5, .col = 10, .markup = true});
  EXPECT_EQ(line.sent, "\x1b[5;10f(Y/N)\x1b[0m");
}

// Without ANSI not even the position is sent, yet the requested column still sets the tracked one:
// 10 plus the eight visible characters of "(Y/N) ok" makes 18. The BEL is no escape sequence and
// still goes out.
TEST_F(DisplayTable, PlainCallerGetsOnlyTheVisibleText) {
  v.caller.ansiTerminal = false;
  Display(v, "(`Y`/`N`) %}ok}",
          {.fg = 15, .blink = true, .beep = true, .row = 5, .col = 10, .markup = true});
  EXPECT_EQ(line.sent, "(Y/N) ok\a");
  EXPECT_EQ(v.screen.CurCol, 18);
}

// Local mode silences the line only; the console must still show the text at the requested
// position.
TEST_F(DisplayTable, LocalVisitSendsNothingNotEvenTheBeep) {
  v.caller.localMode = true;
  Display(v, "hello", {.fg = 15, .beep = true, .row = 5, .col = 10, .newline = true});
  EXPECT_EQ(line.sent, "");
  EXPECT_EQ(console.text(5, 10, 5), "hello");
}

// RawText works for one call. The first Display prints the braces as text and sets the flag back
// to 0, so the same call made again treats them as a colour pair.
TEST_F(DisplayTable, RawTextLeavesPairsAloneOnce) {
  v.screen.RawText = 1;
  Display(v, "{a{", {.fg = 7, .row = 1, .col = 1, .markup = true});
  // Taking the bytes also empties the record, so the second comparison sees only what the second
  // call sent.
  EXPECT_EQ(line.take(), "\x1b[1;1f\x1b[0;37;40m{a{\x1b[0m");
  EXPECT_EQ(v.screen.RawText, 0);
  Display(v, "{a{", {.fg = 7, .row = 1, .col = 1, .markup = true});
  EXPECT_EQ(line.take(), "\x1b[1;1f\x1b[0;37;40m\x1b[0m\x1b[1;33;40ma\x1b[0m\x1b[0;37;40m\x1b[0m");
}

TEST_F(DisplayTable, ConsoleShowsTheTextInItsColours) {
  Display(v, "(`Y`/`N`)", {.fg = 15, .bg = 1, .row = 5, .col = 10, .markup = true});
  EXPECT_EQ(console.text(5, 10, 5), "(Y/N)");
  // The high digit of the attribute is the background and the low digit the foreground. A
  // delimiter changes the foreground alone: the backquote stands for 10, hence 0x1A with
  // background 1 kept.
  EXPECT_EQ(console.attr(5, 10), 0x1F);  // bright white on blue
  EXPECT_EQ(console.attr(5, 11), 0x1A);  // light green on blue
  // The local console gets no BEL, and its writing colour is 15 on 0 afterwards.
  Display(v, "", {.fg = 15, .beep = true, .row = 6, .col = 1});
  EXPECT_EQ(console.output().find('\a'), std::string::npos);
  // The empty text leaves the console cursor at its start, so this character lands in row 6,
  // column 1 and reveals the writing colour left behind.
  console.write("z");
  EXPECT_EQ(console.attr(6, 1), 0x0F);
}

// The opposite of a local visit: the console receives nothing at all, while the caller gets the
// complete output including the line break.
TEST_F(DisplayTable, LocalDisplayOffLeavesTheConsoleAlone) {
  v.caller.screenDisplay = false;
  Display(v, "hello", {.fg = 15, .row = 5, .col = 10, .newline = true});
  EXPECT_EQ(console.output(), "");
  EXPECT_EQ(line.sent, "\x1b[5;10f\x1b[1;37;40mhello\x1b[0m\r\n");
}

// The line break follows the colour reset, and the tracked cursor moves with it from row 4 to row
// 5, column 1.
TEST_F(DisplayTable, NewlineAfterTheText) {
  Display(v, "x", {.fg = 7, .row = 4, .col = 1, .newline = true});
  EXPECT_EQ(line.sent, "\x1b[4;1f\x1b[0;37;40mx\x1b[0m\r\n");
  EXPECT_EQ(v.screen.CurRow, 5);
  EXPECT_EQ(v.screen.CurCol, 1);
}

using NewLinesTest = ScreenTest;

// Close to the bottom of the text area more pairs go out than were asked for: three from row 22
// become five. The tracked row does not pass 23.
TEST_F(NewLinesTest, ThreeFromRow22SendFivePairs) {
  v.screen.CurRow = 22;
  v.screen.CurCol = 40;
  NewLines(v, 3);
  EXPECT_EQ(line.sent, "\r\n\r\n\r\n\r\n\r\n");
  EXPECT_EQ(v.screen.CurRow, 23);
  EXPECT_EQ(v.screen.CurCol, 1);
}

// Same start row and count as in the test before, but with the flag set exactly three pairs are
// sent. The tracked row ends at 23 either way.
TEST_F(NewLinesTest, NoExtraPairAfterALoneCr) {
  v.screen.CurRow = 22;
  v.screen.lastInputLoneCr = true;
  NewLines(v, 3);
  EXPECT_EQ(line.sent, "\r\n\r\n\r\n");
  EXPECT_EQ(v.screen.CurRow, 23);
}

// Zero and negative counts must leave the column alone too; a line break would have set it to 1.
TEST_F(NewLinesTest, CountBelowOneDoesNothing) {
  v.screen.CurRow = 5;
  v.screen.CurCol = 40;
  NewLines(v, 0);
  NewLines(v, -2);
  EXPECT_EQ(line.sent, "");
  EXPECT_EQ(v.screen.CurCol, 40);
}

TEST_F(NewLinesTest, ConsoleScrollsOnlyTheTextWindow) {
  // Rows 1 to 23 scroll and row 24 stays fixed. A line break in row 23 therefore moves "bottom" up
  // to row 22 and pushes "top" out, while "status" remains.
  console.setWindow(1, 23);
  Display(v, "top", {.fg = 7, .row = 1, .col = 1});
  // The status text is written straight to the console because Display limits its row to 23.
  console.moveCursor(24, 1);
  console.write("status");
  Display(v, "bottom", {.fg = 7, .row = 23, .col = 1});
  NewLines(v, 1);
  EXPECT_EQ(console.text(22, 1, 6), "bottom");
  EXPECT_EQ(console.text(1, 1, 3), "   ");
  EXPECT_EQ(console.text(24, 1, 6), "status");
  v.caller.localMode = true;
  // Discards the bytes of the remote part, so that the check below covers the local visit alone.
  line.take();
  NewLines(v, 2);
  EXPECT_EQ(line.sent, "");
}

using ClearScreenTest = ScreenTest;

// A caller without ANSI gets a single form feed and no sequence, and the tracked cursor still goes
// to the top left.
TEST_F(ClearScreenTest, PlainCallerGetsAFormFeed) {
  v.caller.ansiTerminal = false;
  v.screen.CurRow = 9;
  v.screen.CurCol = 9;
  ClearScreen(v, 0);
  EXPECT_EQ(line.sent, "\f");
  EXPECT_EQ(v.screen.CurRow, 1);
  EXPECT_EQ(v.screen.CurCol, 1);
}

TEST_F(ClearScreenTest, AnsiCallerGetsTheClearInTheReducedBackground) {
  // The expected background is the number's remainder after division by 8: 12 gives 4 (41), 17
  // gives 1 (44), 30 gives 6 (43) and 40 gives 0 (40). The foreground is bright white throughout.
  // The explicit home after the clear matters because a VT100 leaves its cursor in place when it
  // clears.
  const std::pair<std::int16_t, const char*> cases[] = {
      {0, "\x1b[1;37;40m\x1b[2J\x1b[H"},  {12, "\x1b[1;37;41m\x1b[2J\x1b[H"},
      {17, "\x1b[1;37;44m\x1b[2J\x1b[H"}, {30, "\x1b[1;37;43m\x1b[2J\x1b[H"},
      {40, "\x1b[1;37;40m\x1b[2J\x1b[H"},
  };
  for (const auto& [bg, sent] : cases) {
    ClearScreen(v, Color::fromNumber(bg));
    // The record has to be emptied on each pass, or the next case would also see the bytes of this
    // one.
    EXPECT_EQ(line.take(), sent) << bg;
  }
}

TEST_F(ClearScreenTest, ConsoleIsClearedAndTheStatusLineRepainted) {
  v.caller.userName = "JANE";
  Display(v, "old text", {.fg = 7, .row = 10, .col = 10});
  ClearScreen(v, 0);
  EXPECT_EQ(console.text(10, 10, 8), "        ");
  // Clearing also wipes row 24, so the caller's name is looked for there to prove that the status
  // line was painted again afterwards.
  EXPECT_NE(console.text(24).find("JANE"), std::string::npos);
  EXPECT_EQ(console.cursor(), (platform::CursorPos{1, 1}));
}

using ClrEolTest = ScreenTest;

// The erase sequence works from the cursor to the end of the row, so the position must go out
// first. It is sent again afterwards, and the tracked cursor stays at the erased position instead
// of returning to row 4, column 7.
TEST_F(ClrEolTest, RemoteCallerGetsPositionEraseAndPosition) {
  v.screen.CurRow = 4;
  v.screen.CurCol = 7;
  ClrEol(v, 23, 1, 0);
  EXPECT_EQ(line.sent,
            "\x1b[23;1f\x1b[0;30;40m\x1b[0m\x1b[1;37;40m\x1b[0K\x1b[23;1f\x1b[0;30;40m\x1b[0m");
  EXPECT_EQ(v.screen.CurRow, 23);
  EXPECT_EQ(v.screen.CurCol, 1);
}

// The positions disappear for a caller without ANSI, but the colour and the erase do not.
// Background 2 appears as 42.
TEST_F(ClrEolTest, PlainCallerStillGetsTheEraseSequence) {
  v.caller.ansiTerminal = false;
  ClrEol(v, 5, 3, 2);
  EXPECT_EQ(line.sent, "\x1b[1;37;42m\x1b[0K");
}

// Here the tracked cursor is not moved to the erased row, unlike for a remote caller, and the
// console cursor must be put back to match it.
TEST_F(ClrEolTest, LocalVisitKeepsTheTrackedCursor) {
  v.caller.localMode = true;
  v.screen.CurRow = 4;
  v.screen.CurCol = 7;
  ClrEol(v, 23, 1, 0);
  EXPECT_EQ(line.sent, "");
  EXPECT_EQ(v.screen.CurRow, 4);
  EXPECT_EQ(v.screen.CurCol, 7);
  EXPECT_EQ(console.cursor(), (platform::CursorPos{4, 7}));
}

// Row 23 is the last row of the scrolling window, so blanking it through column 80 could push
// everything up. Row 1 staying in place shows that it does not. Erasing from column 3 keeps the
// first two letters.
TEST_F(ClrEolTest, ConsoleRowIsErasedWithoutScrollingTheWindow) {
  console.setWindow(1, 23);
  Display(v, "keep me", {.fg = 7, .row = 1, .col = 1});
  Display(v, "erase me", {.fg = 7, .row = 23, .col = 1});
  ClrEol(v, 23, 3, 0);
  EXPECT_EQ(console.text(1, 1, 7), "keep me");
  EXPECT_EQ(console.text(23, 1, 8), "er      ");
}

TEST_F(ClrEolTest, OutsideTheTextWindowDoesNothing) {
  // Each pair is just outside one of the four limits: rows 1 to 23 and columns 1 to 80.
  const std::pair<std::int16_t, std::int16_t> cases[] = {{0, 1}, {24, 1}, {1, 0}, {1, 81}};
  for (const auto& [row, col] : cases) {
    ClrEol(v, row, col, 0);
    EXPECT_EQ(line.sent, "") << row << "," << col;
    EXPECT_EQ(console.output(), "") << row << "," << col;
  }
}

// The two kinds of terminal the caller may have, as the tests render them: a character in column
// 80 leaves a VT100 in that column and takes an ANSI-BBS one to the next row; a clear homes only
// the second.
TEST(TerminalRules, TheEmulatorsDifferWhereTheTerminalsDo) {
  using test::VtermScreen;
  struct Case {
    const char* name;
    std::string bytes;
    int vt100Row, vt100Col, bbsRow, bbsCol;  // where the X lands
  };
  // After 80 characters the VT100 is still in row 1, so CR LF leads to row 2. The ANSI-BBS
  // terminal has already moved to row 2, and the same CR LF takes it to row 3. In the bottom row
  // both scroll for the extra character, so the X is in row 24 on each.
  const Case cases[] = {
      {"a full row and CR LF", std::string(80, 'a') + "\r\nX", 2, 1, 3, 1},
      {"a full row and a character", std::string(80, 'a') + "X", 2, 1, 2, 1},
      {"a full bottom row and a character", "\x1b[24;1f" + std::string(80, 'a') + "X", 24, 1, 24,
       1},
      {"a clear", "\x1b[5;5f\x1b[2JX", 5, 5, 1, 1},
  };
  for (const auto& c : cases) {
    VtermScreen vt100(VtermScreen::Charset::Cp437, 24);
    VtermScreen bbs(VtermScreen::Charset::Cp437, 24, 80, VtermScreen::Rules::AnsiBbs);
    vt100.feed(c.bytes);
    bbs.feed(c.bytes);
    EXPECT_EQ(vt100.text(c.vt100Row, c.vt100Col, 1), "X") << c.name;
    EXPECT_EQ(bbs.text(c.bbsRow, c.bbsCol, 1), "X") << c.name;
  }
}

// Text that fills column 80 takes one row on both kinds of terminal: what the door sends comes
// out the same on each, row for row, and the next byte lands where the tracked cursor says.
TEST(FullRows, LookTheSameOnBothKindsOfTerminal) {
  using test::VtermScreen;
  const std::string full(80, 'a');
  struct Case {
    const char* name;
    bool ansi;
    std::string text;  // the first Display's
    DisplayOptions options;
    // May be empty, in which case nothing follows the first Display.
    std::function<void(ScreenVisit&)> then;  // what follows it
    int markRow, markCol;                    // where the next character lands
  };
  const DisplayOptions fromRow3 = {.fg = 7, .row = 3, .col = 1, .newline = true};
  // The expected rows count one row for each 80 characters: two full rows from row 3 fill rows 3
  // and 4, so the X after the line break belongs in row 5, column 1.
  const Case cases[] = {
      {"a full row and a line break", true, full, fromRow3, {}, 4, 1},
      {"a full row and two line breaks",
       true,
       full,
       {.fg = 7, .row = 3, .col = 1},
       [](ScreenVisit& s) { NewLines(s, 2); },
       5,
       1},
      {"two full rows and a line break", true, full + full, fromRow3, {}, 5, 1},
      {"a row filled from column 41",
       true,
       std::string(40, 'b'),
       {.fg = 7, .row = 3, .col = 41, .newline = true},
       {},
       4,
       1},
      {"a centred full row",
       true,
       full,
       {.fg = 7, .row = 6, .col = 9, .newline = true, .center = true},
       {},
       7,
       1},
      {"79 characters", true, std::string(79, 'c'), fromRow3, {}, 4, 1},
      {"a full row 23 and a line break",
       true,
       full,
       {.fg = 7, .row = 23, .col = 1, .newline = true},
       {},
       24,
       1},
      {"Backspace after a full row",
       true,
       full,
       {.fg = 7, .row = 5, .col = 1},
       [](ScreenVisit& s) {
         // The painter continues from the visit's tracked cursor, which a full row leaves at
         // column 80. One step to the left makes 79 the place of the next character.
         Painter painter(CurrentPaintState(s));
         painter.eraseLeft();
         ShowPainting(s, painter);
       },
       5,
       79},
      {"a plain caller's full row and a line break",
       false,
       full,
       {.fg = 7, .newline = true},
       [&](ScreenVisit& s) {
         // The four letters here and the 76 characters after them fill row 2 together, so the fill
         // is spread over two calls and the X lands in row 3.
         Display(s, "next", {.fg = 7});
         Display(s, full.substr(4), {.fg = 7, .newline = true});
       },
       3,
       1},
  };
  for (const auto& c : cases) {
    // A new visit for each case gives it a fresh cursor and an empty record.
    ScreenVisit s{platform::Machine(
        std::make_unique<platform::FakeClock>(platform::LocalTime{2026, 12, 20, 12, 0, 0}),
        std::make_unique<test::RecordingLine>(), std::make_unique<test::FakeConsole>(), nullptr)};
    s.caller.ansiTerminal = c.ansi;
    s.caller.colorGraphics = c.ansi;
    Display(s, c.text, c.options);
    // Calling an empty std::function throws, so the cases without a follow-up must be skipped.
    if (c.then) c.then(s);
    // The cast holds because the line was created as a RecordingLine above. The X goes at the very
    // end to mark where the next byte would land.
    const std::string sent = static_cast<test::RecordingLine&>(*s.machine.line).sent + "X";
    VtermScreen vt100(VtermScreen::Charset::Cp437, 24);
    VtermScreen bbs(VtermScreen::Charset::Cp437, 24, 80, VtermScreen::Rules::AnsiBbs);
    vt100.feed(sent);
    bbs.feed(sent);
    for (int row = 1; row <= 24; ++row) {
      EXPECT_EQ(bbs.text(row), vt100.text(row)) << c.name << ", row " << row;
    }
    EXPECT_EQ(vt100.text(c.markRow, c.markCol, 1), "X") << c.name;
    EXPECT_EQ(bbs.text(c.markRow, c.markCol, 1), "X") << c.name;
  }
}

}  // namespace
}  // namespace qz
