/*
 * Feeds keys to an InputStep one pass at a time and checks what it sends to the caller, what it
 * does on the local console, and how and with what text the input ends. typeKeys is the common
 * driver: it calls take() for one InputKeys after another, gives the screen state left by one pass
 * to the next, and gathers the output in a Typed. One table covers editing, echo and the ways a
 * line ends, with exact bytes. The other covers word wrap, where the caller's bytes are rendered
 * on a virtual terminal because the rows matter more than the sequences. The remaining tests keep
 * one step over several calls to check the limit on editing back, setLine and the time-out.
 */
#include "door/input_step.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "support/vterm_screen.h"

namespace qz {
namespace {

// A case's name as a test name.
std::string caseName(const char* name) {
  // Test names may hold only letters, digits and underscores, so "no length limit at 0" becomes
  // no_length_limit_at_0. Two cases of one table that differ in punctuation alone would get the
  // same name, which GoogleTest refuses. The cast is needed because isalnum is undefined for
  // negative values.
  std::string out;
  for (char ch : std::string(name)) out += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return out;
}

using Op = ConsoleOp;
using Ops = std::vector<ConsoleOp>;
using Keys = std::vector<InputKeys>;

// Clock values here are seconds since midnight, so noon is 43200.
constexpr i32 kNoon = 12 * 3600;

// A remote ANSI colour caller, the local display on, the cursor at row 1, column 5.
constexpr PaintState kAnsiColour{.curRow = 1,
                                 .curCol = 5,
                                 .ansiCaller = true,
                                 .colorCaller = true,
                                 .remoteCaller = true,
                                 .localDisplay = true};

// Works on its own copy, so the base state stays as it is and a variant spells out just the field
// that differs.
PaintState with(PaintState state, void (*change)(PaintState&)) {
  change(state);
  return state;
}

const PaintState kPlainCaller = with(kAnsiColour, [](PaintState& s) { s.ansiCaller = false; });
const PaintState kDisplayOff = with(kAnsiColour, [](PaintState& s) { s.localDisplay = false; });
const PaintState kLocalVisit = with(kAnsiColour, [](PaintState& s) { s.remoteCaller = false; });

// startCol matches the column where kAnsiColour puts the cursor. Neither rule set gives a maxLen,
// so lines typed under them are not cut short.
constexpr InputRules kEcho{.echo = true, .echoFg = 10, .startCol = 5, .start = kNoon};
constexpr InputRules kSilent{.echoFg = 10, .startCol = 5, .start = kNoon};

// The caller types `bytes`, one a pass.
Keys caller(std::string_view bytes, bool arrowKeys = false) {
  // The cast keeps bytes from 0x80 up from turning negative where char is signed. A text with a
  // NUL inside must be passed as a std::string with its length, since a bare literal would stop at
  // the NUL.
  Keys keys;
  for (char ch : bytes) {
    keys.push_back({.callerByte = static_cast<unsigned char>(ch), .arrowKeys = arrowKeys});
  }
  return keys;
}
Keys sysop(std::string key, bool arrowKeys = false) {
  // The whole string is the key of one pass, unlike caller(), which spreads its bytes over
  // several. That is how the two bytes of an extended key arrive together.
  return {{.localKey = std::move(key), .arrowKeys = arrowKeys}};
}
template <typename T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T>& b) {
  // The left side is a copy, so shared constants such as kEchoAOps can be joined without being
  // changed.
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Every pass of an input until it ends or the keys run out, the screen state handed on.
struct Typed {
  std::string caller;
  Ops console;
  InputEnd end = InputEnd::None;
  int beeps = 0;
  PaintState screen;
  std::string result;  // the joined input after a line's end, else the row as it stands
};

// Takes the step by reference so that a test can look at it afterwards or go on typing with it.
// Keys after the one that ends the input are not fed: of "ab\rc" the c is never taken.
Typed typeKeys(InputStep& step, PaintState screen, const Keys& keys) {
  Typed typed;
  for (const InputKeys& k : keys) {
    const InputStepResult pass = step.take(k, screen);
    typed.caller += pass.echo.painting().caller;
    const Ops& ops = pass.echo.painting().console;
    typed.console.insert(typed.console.end(), ops.begin(), ops.end());
    typed.beeps += pass.beep ? 1 : 0;
    // Without this the second character would be painted over the first, because every pass would
    // start from the original cursor.
    screen = pass.echo.state();
    typed.end = pass.end;
    if (pass.end != InputEnd::None) break;
  }
  typed.screen = screen;
  // Only a finished line is joined from its wrapped rows. A Word end reads line(), which then
  // holds the word itself, such as "LEFT".
  typed.result = typed.end == InputEnd::Line ? step.joined() : step.line();
  return typed;
}

// For tests that need nothing but the Typed: the step is new for the call and gone after it.
Typed typeKeys(const InputRules& rules, const PaintState& screen, const Keys& keys) {
  InputStep step(rules);
  return typeKeys(step, screen, keys);
}

// Colour 10 is bright green, which ANSI writes as bold (1) plus green (32), on black (40). The
// table below is built from these constants at start-up, so they must stay defined above it.
const std::string kEchoA = "\x1b[1;5f\x1b[1;32;40ma\x1b[0m";  // 'a' in light green at (1, 5)
// The console is written the same bytes as the caller, between a cursor move and a return to white
// on black.
const Ops kEchoAOps = {Op::moveCursor(1, 5), Op::write(kEchoA), Op::setColor(15, 0)};
// Backspace differs between the two sides: the caller gets "\b \b", the console these three
// operations.
const Ops kBackOps = {Op::eraseLeft(), Op::moveCursor(1, 5), Op::showCursor()};
// The position is column 6, so this fits only a case whose cursor starts there.
const std::string kBeep = "\x1b[1;6f\x1b[1;37;40m\x1b[0m";  // the empty text of the beep

struct StepCase {
  const char* name;
  InputRules rules;
  PaintState screen;
  Keys keys;
  std::string caller;
  Ops console;
  InputEnd end;
  std::string result;
  int beeps;
  i16 col;  // the tracked column afterwards (the row stays 1)
};

// The tracked column moves with the echo alone: an echoed a takes it from 5 to 6 and Backspace
// returns it to 5, while silent input leaves it at 5. In the beep case maxLen is 1, so a is kept,
// b is refused with one beep, and the line stays "a". With arrow keys on, the K after a ends the
// input as a word, and "LEFT" replaces the a already typed.
const StepCase kStepCases[] = {
    {"echo of a character", kEcho, kAnsiColour, caller("a"), kEchoA, kEchoAOps, InputEnd::None, "a",
     0, 6},
    {"no echo shows nothing",
     kSilent,
     kAnsiColour,
     caller("ab"),
     "",
     {},
     InputEnd::None,
     "ab",
     0,
     5},
    {"the caller's Enter ends the line",
     kSilent,
     kAnsiColour,
     caller("ab\rc"),
     "",
     {},
     InputEnd::Line,
     "ab",
     0,
     5},
    {"the sysop's Enter ends the line",
     kSilent,
     kAnsiColour,
     sysop("\r"),
     "",
     {},
     InputEnd::Line,
     "",
     0,
     5},
    {"Backspace", kEcho, kAnsiColour, caller("a\b"), kEchoA + "\b \b", kEchoAOps + kBackOps,
     InputEnd::None, "", 0, 5},
    {"Delete is Backspace", kEcho, kAnsiColour, caller("a\x7f"), kEchoA + "\b \b",
     kEchoAOps + kBackOps, InputEnd::None, "", 0, 5},
    {"Backspace on an empty line does nothing",
     kEcho,
     kAnsiColour,
     caller("\b"),
     "",
     {},
     InputEnd::None,
     "",
     0,
     5},
    {"a full line beeps without autoEnter",
     {.maxLen = 1, .echoFg = 10, .startCol = 5},
     with(kAnsiColour, [](PaintState& s) { s.curCol = 6; }),
     caller("ab"),
     kBeep + "\a",
     {Op::moveCursor(1, 6), Op::write(kBeep), Op::setColor(15, 0)},
     InputEnd::None,
     "a",
     1,
     6},
    {"a full line ends it with autoEnter",
     {.maxLen = 2, .autoEnter = true},
     kAnsiColour,
     caller("abc"),
     "",
     {},
     InputEnd::Line,
     "ab",
     0,
     5},
    {"no length limit at 0",
     kSilent,
     kAnsiColour,
     caller(std::string(300, 'x') + "\r"),
     "",
     {},
     InputEnd::Line,
     std::string(300, 'x'),
     0,
     5},
    {"the caller's cursor letters are words with ArrowKeys",
     kSilent,
     kAnsiColour,
     caller("aK", true),
     "",
     {},
     InputEnd::Word,
     "LEFT",
     0,
     5},
    {"without ArrowKeys they are typed",
     kSilent,
     kAnsiColour,
     caller("HPKM\r"),
     "",
     {},
     InputEnd::Line,
     "HPKM",
     0,
     5},
    {"the sysop's letters are never words",
     kSilent,
     kAnsiColour,
     sysop("H", true) + caller("\r"),
     "",
     {},
     InputEnd::Line,
     "H",
     0,
     5},
    {"an extended sysop key types nothing",
     kSilent,
     kAnsiColour,
     sysop(std::string("\0H", 2)) + caller("\r"),
     "",
     {},
     InputEnd::Line,
     "",
     0,
     5},
    {"the sysop's key is the one typed in its pass",
     kSilent,
     kAnsiColour,
     {{.callerByte = 'a', .localKey = "b"}, {.callerByte = '\r'}},
     "",
     {},
     InputEnd::Line,
     "b",
     0,
     5},
    {"control and high bytes are not typed",
     kSilent,
     kAnsiColour,
     caller(std::string("\x1b\x01\xff\x80\x00z\r", 7)),
     "",
     {},
     InputEnd::Line,
     "z",
     0,
     5},
    {"a plain caller gets the character alone",
     kEcho,
     kPlainCaller,
     caller("a"),
     "a",
     {Op::moveCursor(1, 5), Op::write("a"), Op::setColor(15, 0)},
     InputEnd::None,
     "a",
     0,
     6},
    {"local display off: nothing for the console",
     kEcho,
     kDisplayOff,
     caller("a\b"),
     kEchoA + "\b \b",
     {},
     InputEnd::None,
     "",
     0,
     5},
    {"local visit: nothing for the caller", kEcho, kLocalVisit, sysop("a") + sysop("\b"), "",
     kEchoAOps + kBackOps, InputEnd::None, "", 0, 5},
};

class InputStepTable : public ::testing::TestWithParam<StepCase> {};

TEST_P(InputStepTable, EditsEchoesAndEnds) {
  const StepCase& c = GetParam();
  const Typed typed = typeKeys(c.rules, c.screen, c.keys);
  EXPECT_EQ(typed.caller, c.caller);
  EXPECT_EQ(typed.console, c.console);
  EXPECT_EQ(typed.end, c.end);
  EXPECT_EQ(typed.result, c.result);
  EXPECT_EQ(typed.beeps, c.beeps);
  // The row can be fixed because no case wraps on screen: the one with 300 characters is silent
  // and leaves the tracked cursor alone.
  EXPECT_EQ(typed.screen.curRow, 1);
  EXPECT_EQ(typed.screen.curCol, c.col);
  EXPECT_EQ(typed.screen.rawText, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, InputStepTable, ::testing::ValuesIn(kStepCases),
                         [](const auto& info) { return caseName(info.param.name); });

// The console is written what the caller is sent, its line breaks as line ends (away from row
// 23, where the caller gets one more).
std::string consoleAsCallerBytes(const Ops& ops) {
  std::string out;
  // Cursor moves, colour changes and erasures add nothing here, so the comparison covers written
  // bytes and line ends.
  for (const ConsoleOp& op : ops) {
    if (op.kind == ConsoleOp::Kind::Write) out += op.bytes;
    if (op.kind == ConsoleOp::Kind::LineEnd) out += "\r\n";
  }
  return out;
}

// The length is rounded up to a multiple of five and the text ends in a blank: 65 and 70 come out
// exact, 66 would give 70. The columns in the wrap cases depend on that.
std::string words(std::size_t atLeast) {
  std::string text;
  while (text.size() < atLeast) text += "word ";
  return text;
}

struct WrapCase {
  const char* name;
  // Used both for the rules and for the cursor, so that the two agree when typing begins.
  i16 startCol;
  std::string typed;
  std::string row3;  // what the caller's terminal shows on rows 3 and 4
  std::string row4;
  i16 row;  // the tracked cursor afterwards
  i16 col;
  std::string line;  // the row being typed
};

// From column 1, 70 characters of words fill columns 1 to 70 and "elephants" fills 71 to 79. The
// cursor then reaches 80, so the word is blanked there and written again on row 4, leaving the
// cursor in column 10. Nine Backspaces empty that row and return to column 71. With a start in
// column 11 the way back ends at 11 + 65 = 76. A word without a blank before it has nowhere to
// break, so its later letters overwrite column 80 while the line keeps all 86.
const WrapCase kWrapCases[] = {
    {"the word reaching column 80 goes to the next row", 1, words(70) + "elephants",
     words(70) + std::string(10, ' '), "elephants" + std::string(71, ' '), 4, 10, "elephants"},
    {"a blank reaching column 80 starts an empty row", 10, words(70),
     std::string(9, ' ') + words(70) + ' ', std::string(80, ' '), 4, 1, ""},
    {"emptying the new row goes back to the end of the row above", 1,
     words(70) + "elephants" + std::string(9, '\b'), words(70) + std::string(10, ' '),
     std::string(80, ' '), 3, 71, words(70)},
    {"back on the first row counts from the input's start", 11,
     words(65) + "eleph" + std::string(5, '\b'), std::string(10, ' ') + words(65) + "     ",
     std::string(80, ' '), 3, 76, words(65)},
    {"one long word stays in column 80", 1, std::string(85, 'x') + "y", std::string(79, 'x') + "y",
     std::string(80, ' '), 3, 80, std::string(85, 'x') + "y"},
};

class InputWrapTable : public ::testing::TestWithParam<WrapCase> {};

TEST_P(InputWrapTable, BothScreensShowTheRows) {
  const WrapCase& c = GetParam();
  // Row 3 leaves room for the wrap and stays away from row 23, where the caller's line breaks
  // would differ from the console's.
  const PaintState start = with(kAnsiColour, [](PaintState& s) { s.curRow = 3; });
  InputStep step({.echo = true, .echoFg = 10, .startCol = c.startCol});
  PaintState screen = start;
  screen.curCol = c.startCol;
  const Typed typed = typeKeys(step, screen, caller(c.typed));
  test::VtermScreen callerScreen;
  callerScreen.feed(typed.caller);
  EXPECT_EQ(callerScreen.text(3), c.row3);
  EXPECT_EQ(callerScreen.text(4), c.row4);
  EXPECT_EQ(typed.screen.curRow, c.row);
  EXPECT_EQ(typed.screen.curCol, c.col);
  EXPECT_EQ(step.line(), c.line);
  EXPECT_EQ(typed.end, InputEnd::None);
  // Backspace blanks the console's cell by a console operation of its own.
  std::string sent = typed.caller;
  for (std::size_t at; (at = sent.find("\b \b")) != std::string::npos;) sent.erase(at, 3);
  EXPECT_EQ(consoleAsCallerBytes(typed.console), sent);
}

INSTANTIATE_TEST_SUITE_P(Cases, InputWrapTable, ::testing::ValuesIn(kWrapCases),
                         [](const auto& info) { return caseName(info.param.name); });

TEST(InputStep, WrappedRowsAreAllKeptButOnlyTwentyCanBeEdited) {
  // The text is exactly 2000 characters, so 28 rows of 70 leave 40 on the last. Erasing those 40
  // and twenty rows of 70 uses 1440 Backspaces. The other 560 have nothing left that they may
  // erase, and the first eight rows remain.
  std::string text;
  while (text.size() < 25 * 80) text += "abcdefghi ";
  InputStep step({.echo = true, .echoFg = 10, .startCol = 1});
  const PaintState column1 = with(kAnsiColour, [](PaintState& s) { s.curCol = 1; });
  const Typed typed = typeKeys(step, column1, caller(text + std::string(text.size(), '\b') + "\r"));
  EXPECT_EQ(typed.end, InputEnd::Line);
  // Each row holds seven words (70 characters) when it wraps: 28 wraps, and Backspace goes back
  // over the last twenty of them.
  EXPECT_EQ(typed.result, text.substr(0, 8 * 70));
}

TEST(InputStep, APromptOfASysopKeyLeavesTheRowTypedOn) {
  // The same step serves both calls. setLine replaces "ab" by "xyz", Backspace takes the z, and
  // the 1 is added to what is left.
  InputStep step(kSilent);
  typeKeys(step, kAnsiColour, caller("ab"));
  step.setLine("xyz");
  const Typed typed = typeKeys(step, kAnsiColour, caller("\b1\r"));
  EXPECT_EQ(typed.result, "xy1");
}

TEST(InputStep, TimeUpPastTheInputsOwnTimeOut) {
  constexpr i32 kMidnight = 86400;
  struct Case {
    const char* what;
    i32 timeoutSecs;
    i32 start;
    std::vector<i32> nows;  // checked in turn; only the last is past the time-out
  };
  // Across midnight the start is 86395, so 5 is ten seconds later and 6 is eleven. In the last
  // case the first check finds the clock an hour behind the start, and counting begins again from
  // there. The checks therefore depend on their order.
  const Case cases[] = {
      {"ten seconds are within, eleven are past", 10, kNoon, {kNoon, kNoon + 10, kNoon + 11}},
      {"across midnight", 10, kMidnight - 5, {kMidnight - 1, 5, 6}},
      {"a clock put back counts from where it went",
       10,
       kNoon,
       {kNoon - 3600, kNoon - 3600 + 10, kNoon - 3600 + 11}},
  };
  for (const Case& c : cases) {
    InputStep step({.timeoutSecs = c.timeoutSecs, .start = c.start});
    typeKeys(step, kAnsiColour, caller("ab"));
    for (std::size_t n = 0; n + 1 < c.nows.size(); ++n) {
      EXPECT_FALSE(step.timeUp(c.nows[n])) << c.what << " at " << c.nows[n];
    }
    // Checks that do not time out leave the typed text alone. The one that does replaces it with
    // "-1".
    EXPECT_EQ(step.line(), "ab") << c.what;
    EXPECT_TRUE(step.timeUp(c.nows.back())) << c.what;
    EXPECT_EQ(step.line(), "-1") << c.what;
  }
  // No timeoutSecs is given, so there is no limit. The 40000 seconds end at 83200, still before
  // midnight, so the wait is a plain long one.
  InputStep forEver({.start = kNoon});
  EXPECT_FALSE(forEver.timeUp(kNoon + 40000));
}

}  // namespace
}  // namespace qz
