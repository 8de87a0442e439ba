/*
 * Checks what a Painter produces for a caller's terminal and for the local console, and where it
 * leaves the tracked cursor. A table row holds a starting PaintState, what to paint and the exact
 * results expected. A parameterised test builds a fresh Painter from that state, makes one call,
 * then compares painting() and state() with the row. One table feeds display() with text and
 * options; the other reaches further calls through function pointers. The starting states are
 * changed copies of one base state. A separate test covers endsPastLastColumn, which needs no
 * Painter.
 */
#include "screen/paint.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace qz {

// Failure messages name the console operations.
void PrintTo(const ConsoleOp& op, std::ostream* os) {
  // GoogleTest finds this overload by argument-dependent lookup, so it has to stand outside the
  // unnamed namespace below. The switch has no default: a kind added to ConsoleOp without a case
  // here prints as nothing.
  switch (op.kind) {
    case ConsoleOp::Kind::MoveCursor:
      *os << "moveCursor(" << op.row << "," << op.col << ")";
      break;
    // PrintToString quotes the bytes and escapes control characters, so an ESC is readable in the
    // failure message instead of acting on the terminal that shows it.
    case ConsoleOp::Kind::Write:
      *os << "write(" << ::testing::PrintToString(op.bytes) << ")";
      break;
    // For this kind row and col carry the two colour numbers, as in setColor(15, 0), and not a
    // position.
    case ConsoleOp::Kind::SetColor:
      *os << "setColor(" << op.row << "," << op.col << ")";
      break;
    case ConsoleOp::Kind::LineEnd:
      *os << "lineEnd";
      break;
    case ConsoleOp::Kind::EraseLeft:
      *os << "eraseLeft";
      break;
    case ConsoleOp::Kind::ShowCursor:
      *os << "showCursor";
      break;
  }
}

namespace {

// A case's name as a test name.
std::string caseName(const char* name) {
  std::string out;
  // GoogleTest accepts only letters, digits and underscores here, and the names within a suite
  // must differ, so two cases may not differ in punctuation alone: "a: b" and "a, b" both become
  // "a__b". The cast matters because isalnum is undefined for a negative char.
  for (char ch : std::string(name)) out += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return out;
}

using Ops = std::vector<ConsoleOp>;
using Op = ConsoleOp;

// A remote ANSI colour caller, the local display on, the cursor at row 7, column 9.
constexpr PaintState kAnsiColour{.curRow = 7,
                                 .curCol = 9,
                                 .ansiCaller = true,
                                 .colorCaller = true,
                                 .remoteCaller = true,
                                 .localDisplay = true};

// The state comes in by value, so the change touches a copy and the base constant stays as it was.
// Lambdas passed here must not capture, or they would not convert to the function pointer.
PaintState with(PaintState state, void (*change)(PaintState&)) {
  change(state);
  return state;
}

const PaintState kAnsiPlain = with(kAnsiColour, [](PaintState& s) { s.colorCaller = false; });
const PaintState kPlainCaller = with(kAnsiColour, [](PaintState& s) { s.ansiCaller = false; });
const PaintState kDisplayOff = with(kAnsiColour, [](PaintState& s) { s.localDisplay = false; });
const PaintState kLocalVisit = with(kAnsiColour, [](PaintState& s) { s.remoteCaller = false; });
const PaintState kRawText = with(kAnsiColour, [](PaintState& s) { s.rawText = 1; });
const PaintState kRow23 = with(kAnsiColour, [](PaintState& s) { s.curRow = 23; });
// Built from kRow23, so it must be defined after it: constants in one source file are initialised
// in the order they are written.
const PaintState kRow23AfterCr = with(kRow23, [](PaintState& s) { s.lastInputLoneCr = true; });

// One display() call: the state before it, the text and its options, then everything it must have
// produced.
struct PaintTextCase {
  const char* name;
  PaintState state;
  std::string text;
  // Options a case leaves out keep their defaults. Without a row or column the text starts at the
  // tracked cursor, as in the first case at 7,9.
  DisplayOptions options;
  std::string caller;
  Ops console;
  std::int16_t row;  // the tracked cursor afterwards
  std::int16_t col;
};

// The colour numbers follow the PC order and the escape codes the ANSI order: fg 2 on bg 1 gives
// 32 and 44, and fg 15 gives the bright 1;37. The cursor advances by visible cells only: "(`Y`)"
// from column 10 ends at 13, and the BEL adds nothing. Centring ignores the given column: 26
// letters and the x are 27 cells, (80 - 27) / 2 is 26, and the end is 26 + 27 = 53. On row 23 a
// line break is one lineEnd for the console but two CR LF for the caller, or one after a lone CR.
const PaintTextCase kTextCases[] = {
    {"tracked cursor in colour",
     kAnsiColour,
     "ab",
     {.fg = 2, .bg = 1},
     "\x1b[7;9f\x1b[0;32;44mab\x1b[0m",
     {Op::moveCursor(7, 9), Op::write("\x1b[7;9f\x1b[0;32;44mab\x1b[0m"), Op::setColor(15, 0)},
     7,
     11},
    {"mark-up in colour",
     kAnsiColour,
     "(`Y`)",
     {.fg = 15, .row = 5, .col = 10, .markup = true},
     "\x1b[5;10f\x1b[1;37;40m(\x1b[0m\x1b[1;32;40mY\x1b[0m\x1b[1;37;40m)\x1b[0m",
     {Op::moveCursor(5, 10),
      Op::write("\x1b[5;10f\x1b[1;37;40m(\x1b[0m\x1b[1;32;40mY\x1b[0m\x1b[1;37;40m)\x1b[0m"),
      Op::setColor(15, 0)},
     5,
     13},
    {"ANSI without colour: positioned plain text on both screens",
     kAnsiPlain,
     "(`Y`)",
     {.fg = 15, .blink = true, .row = 5, .col = 10, .markup = true},
     "\x1b[5;10f(Y)\x1b[0m",
     {Op::moveCursor(5, 10), Op::write("\x1b[5;10f(Y)\x1b[0m"), Op::setColor(15, 0)},
     5,
     13},
    {"plain caller: the visible text alone, and the BEL for the caller only",
     kPlainCaller,
     "(`Y`) %}ok}",
     {.fg = 15, .beep = true, .row = 5, .col = 10, .markup = true},
     "(Y) ok\a",
     {Op::moveCursor(5, 10), Op::write("(Y) ok"), Op::setColor(15, 0)},
     5,
     16},
    {"local display off: nothing for the console",
     kDisplayOff,
     "hi",
     {.fg = 7, .row = 2, .col = 3},
     "\x1b[2;3f\x1b[0;37;40mhi\x1b[0m",
     {},
     2,
     5},
    {"local visit: nothing for the caller, not even the BEL",
     kLocalVisit,
     "hi",
     {.fg = 7, .beep = true, .row = 2, .col = 3},
     "",
     {Op::moveCursor(2, 3), Op::write("\x1b[2;3f\x1b[0;37;40mhi\x1b[0m"), Op::setColor(15, 0)},
     2,
     5},
    {"raw text leaves the pairs alone",
     kRawText,
     "{a{",
     {.fg = 7, .row = 1, .col = 1, .markup = true},
     "\x1b[1;1f\x1b[0;37;40m{a{\x1b[0m",
     {Op::moveCursor(1, 1), Op::write("\x1b[1;1f\x1b[0;37;40m{a{\x1b[0m"), Op::setColor(15, 0)},
     1,
     4},
    {"centred on the visible text",
     kAnsiColour,
     std::string(26, 'c') + "{x{",
     {.fg = 7, .row = 3, .col = 5, .center = true, .markup = true},
     "\x1b[3;26f\x1b[0;37;40m" + std::string(26, 'c') +
         "\x1b[0m\x1b[1;33;40mx\x1b[0m\x1b[0;37;40m\x1b[0m",
     {Op::moveCursor(3, 26),
      Op::write("\x1b[3;26f\x1b[0;37;40m" + std::string(26, 'c') +
                "\x1b[0m\x1b[1;33;40mx\x1b[0m\x1b[0;37;40m\x1b[0m"),
      Op::setColor(15, 0)},
     3,
     53},
    {"outside the text window: clamped, and the column stops at 80",
     kAnsiColour,
     "xyz",
     {.fg = 7, .row = 30, .col = 95},
     "\x1b[23;80f\x1b[0;37;40mxyz\x1b[0m",
     {Op::moveCursor(23, 80), Op::write("\x1b[23;80f\x1b[0;37;40mxyz\x1b[0m"), Op::setColor(15, 0)},
     23,
     80},
    {"a line break on row 23 scrolls the caller's 24-line screen",
     kRow23,
     "x",
     {.fg = 7, .col = 1, .newline = true},
     "\x1b[23;1f\x1b[0;37;40mx\x1b[0m\r\n\r\n",
     {Op::moveCursor(23, 1), Op::write("\x1b[23;1f\x1b[0;37;40mx\x1b[0m"), Op::lineEnd(),
      Op::setColor(15, 0)},
     23,
     1},
    {"after a lone CR the caller has had that line feed",
     kRow23AfterCr,
     "x",
     {.fg = 7, .col = 1, .newline = true},
     "\x1b[23;1f\x1b[0;37;40mx\x1b[0m\r\n",
     {Op::moveCursor(23, 1), Op::write("\x1b[23;1f\x1b[0;37;40mx\x1b[0m"), Op::lineEnd(),
      Op::setColor(15, 0)},
     23,
     1},
};

// Separate from PaintCall because TestWithParam ties a suite to one parameter type.
class PaintText : public ::testing::TestWithParam<PaintTextCase> {};

// Where text leaves the caller's cursor: past the last column only when the text says so, also
// across the cursor moves of a sysop's ANSI screen; a move that cannot be followed (a restored
// position, a clear) leaves it unknown, never past, until a CR.
TEST(PastLastColumn, FollowsTheTextAndTheMovesItCanTell) {
  const std::string x70(70, 'x');
  const std::string y10(10, 'y');
  struct Case {
    std::string text;
    int col;
    bool past;
  };
  // Past means that a character has filled column 80, so 80 cells from column 1 count and 79 do
  // not. With x70 the next cell is column 71, and y10 then fills 71 to 80. A colour change moves
  // nothing. A jump to column 71 keeps the result true, while column 70 ends the text at 79 and
  // gives false. Moving 60 right after 10 letters also lands on 71; moving 10 left after 70 lands
  // on 61. In the last case the CR makes the column known again, so the 80 letters after it count
  // from column 1.
  const Case cases[] = {
      {std::string(80, 'x'), 1, true},
      {std::string(79, 'x'), 1, false},
      {std::string(80, 'x') + "\r\n", 1, false},
      {x70 + "\x1b[1;33m" + y10, 1, true},
      {x70 + "\x1b[5;1H" + y10, 1, false},
      {std::string(10, 'x') + "\x1b[5;71H" + y10, 1, true},
      {x70 + "\x1b[5;71f" + y10, 1, true},
      {std::string(10, 'x') + "\x1b[60C" + y10, 1, true},
      {x70 + "\x1b[10D" + y10, 1, false},
      {x70 + "\x1b[71G" + y10, 1, true},
      {x70 + "\x1b[70G" + y10, 1, false},
      {x70 + "\x1b[u" + y10, 1, false},
      {x70 + "\x1b[2J" + y10, 1, false},
      {x70 + "\x1b[u\r" + std::string(80, 'y'), 1, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(endsPastLastColumn(c.text, c.col), c.past) << ::testing::PrintToString(c.text);
  }
}

TEST_P(PaintText, GivesBothScreensTheirBytesAndTheCursor) {
  const PaintTextCase& c = GetParam();
  // A new painter for each case, so painting() holds the output of this one call and nothing from
  // an earlier case.
  Painter painter(c.state);
  painter.display(c.text, c.options);
  EXPECT_EQ(painter.painting().caller, c.caller);
  // Compared as a whole list, so an operation that is extra, missing or out of order fails the
  // case.
  EXPECT_EQ(painter.painting().console, c.console);
  EXPECT_EQ(painter.state().curRow, c.row);
  EXPECT_EQ(painter.state().curCol, c.col);
  // kRawText starts with 1, so this shows that the request for raw text is used up by one
  // display().
  EXPECT_EQ(painter.state().rawText, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PaintText, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return caseName(info.param.name); });

// The other paintings of the framework: each is one call on a painter.
struct CallCase {
  const char* name;
  PaintState state;
  // A plain function pointer, so a lambda cannot capture and each case writes its arguments inside
  // the call.
  void (*call)(Painter&);
  std::string caller;
  Ops console;
  std::int16_t row;
  std::int16_t col;
};

// Three line breaks from row 22 make five CR LF for the caller: one reaches row 23, then two
// breaks there cost two each. The console gets one lineEnd per break. In the clear case colour 17
// comes out as background 1, code 44. Erasing for a remote caller leaves the tracked cursor at the
// erased position; in a local visit the console cursor is moved back to the tracked 7,9. A
// backspace sends the caller the same three bytes even at row 1, column 1, where the tracked
// cursor cannot move.
const CallCase kCallCases[] = {
    {"three line breaks from row 22",
     with(kAnsiColour, [](PaintState& s) { s.curRow = 22; }),
     [](Painter& p) { p.newLines(3); },
     "\r\n\r\n\r\n\r\n\r\n",
     {Op::lineEnd(), Op::lineEnd(), Op::lineEnd()},
     23,
     1},
    {"no line break below one", kAnsiColour, [](Painter& p) { p.newLines(0); }, "", {}, 7, 9},
    {"clear for an ANSI caller in the reduced background",
     kAnsiColour,
     [](Painter& p) { p.clearScreen(Color::fromNumber(17)); },
     "\x1b[1;37;44m\x1b[2J\x1b[H",
     {Op::moveCursor(1, 1), Op::write("\x1b[1;37;44m\x1b[2J"), Op::lineEnd()},
     1,
     1},
    {"clear for a plain caller is a form feed",
     kPlainCaller,
     [](Painter& p) { p.clearScreen(0); },
     "\f",
     {Op::moveCursor(1, 1), Op::write("\x1b[1;37;40m\x1b[2J"), Op::lineEnd()},
     1,
     1},
    {"clear without colour",
     kAnsiPlain,
     [](Painter& p) { p.clearScreen(4); },
     "\x1b[1;37;40m\x1b[2J\x1b[H",
     {Op::moveCursor(1, 1), Op::write("\x1b[1;37;40m\x1b[2J"), Op::lineEnd()},
     1,
     1},
    {"erase to the end of the line for a remote caller",
     kAnsiColour,
     [](Painter& p) { p.clrEol(23, 1, 0); },
     "\x1b[23;1f\x1b[0;30;40m\x1b[0m\x1b[1;37;40m\x1b[0K\x1b[23;1f\x1b[0;30;40m\x1b[0m",
     {Op::moveCursor(23, 1), Op::write("\x1b[1;37;40m\x1b[0K"), Op::moveCursor(23, 1),
      Op::write("\x1b[23;1f\x1b[0;30;40m\x1b[0m"), Op::setColor(15, 0), Op::moveCursor(23, 1),
      Op::write("\x1b[23;1f\x1b[0;30;40m\x1b[0m"), Op::setColor(15, 0), Op::moveCursor(23, 1)},
     23,
     1},
    {"erase in a local visit keeps the tracked cursor",
     kLocalVisit,
     [](Painter& p) { p.clrEol(23, 1, 0); },
     "",
     {Op::moveCursor(23, 1), Op::write("\x1b[1;37;40m\x1b[0K"), Op::moveCursor(7, 9),
      Op::write("\x1b[7;9f\x1b[0;30;40m\x1b[0m"), Op::setColor(15, 0), Op::moveCursor(7, 9)},
     7,
     9},
    {"erase outside the text window does nothing",
     kAnsiColour,
     [](Painter& p) { p.clrEol(24, 1, 0); },
     "",
     {},
     7,
     9},
    {"backspace one cell",
     kAnsiColour,
     [](Painter& p) { p.eraseLeft(); },
     "\b \b",
     {Op::eraseLeft(), Op::moveCursor(7, 8), Op::showCursor()},
     7,
     8},
    {"backspace from column 1 goes to column 80 of the row above",
     with(kAnsiColour, [](PaintState& s) { s.curCol = 1; }),
     [](Painter& p) { p.eraseLeft(); },
     "\b \b",
     {Op::eraseLeft(), Op::moveCursor(6, 80), Op::showCursor()},
     6,
     80},
    {"backspace from row 1, column 1 stays there",
     with(kDisplayOff, [](PaintState& s) { s.curRow = s.curCol = 1; }),
     [](Painter& p) { p.eraseLeft(); },
     "\b \b",
     {},
     1,
     1},
};

class PaintCall : public ::testing::TestWithParam<CallCase> {};

// Does not look at rawText, unlike the display() test; the state is checked for the cursor alone.
TEST_P(PaintCall, GivesBothScreensTheirBytesAndTheCursor) {
  const CallCase& c = GetParam();
  Painter painter(c.state);
  c.call(painter);
  EXPECT_EQ(painter.painting().caller, c.caller);
  EXPECT_EQ(painter.painting().console, c.console);
  EXPECT_EQ(painter.state().curRow, c.row);
  EXPECT_EQ(painter.state().curCol, c.col);
}

INSTANTIATE_TEST_SUITE_P(Cases, PaintCall, ::testing::ValuesIn(kCallCases),
                         [](const auto& info) { return caseName(info.param.name); });

}  // namespace
}  // namespace qz
