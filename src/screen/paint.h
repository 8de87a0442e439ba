// The painting of text on both screens without touching either: the screen state goes in, the
// caller's bytes, the console's operations and the new cursor come out. Display and its friends
// gather the state, paint, and carry the result out; the input echo paints the same way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen/display.h"

namespace qz {

// What painting needs to know of the two screens.
struct PaintState {
  // The tracked cursor: rows 1 to 23, columns 1 to 80 once painted.
  std::int16_t curRow = 1;
  std::int16_t curCol = 1;
  // 1: the next text leaves colour mark-up alone; painting a text clears it.
  std::int16_t rawText = 0;
  bool ansiCaller = false;    // the caller's terminal takes ANSI sequences
  bool colorCaller = false;   // ... and colours
  bool remoteCaller = false;  // there is a caller on the line (not a local visit)
  bool localDisplay = false;  // the sysop's console shows the visit
  // The last input was a lone CR, whose line feed the caller has had already.
  bool lastInputLoneCr = false;
  // The caller's cursor may stand past the last column (see endsPastLastColumn).
  bool pastLastColumn = false;
};

// Whether `text`, written from column `col` (or, with `pastBefore`, from past the last column),
// leaves the caller's cursor past the last column. A character written in column 80 takes a
// terminal that wraps at once (the PC's ANSI driver and those that copy it) to the next row
// there and then, while one with VT100 rules stays in column 80 until the next character: a
// CR LF after it makes an empty row on the first kind only.
bool endsPastLastColumn(std::string_view text, int col, bool pastBefore = false);

// The line break for a cursor past the last column: the blank takes both kinds of terminal to
// the next row (a VT100 wraps before it writes it), the CR back to its first column. A CR LF
// would leave a row empty on a terminal that has wrapped already.
inline constexpr std::string_view kBreakPastLastColumn = " \r";

// One call on the sysop's console (platform::Console), in the order they are made.
struct ConsoleOp {
  enum class Kind { MoveCursor, Write, SetColor, LineEnd, EraseLeft, ShowCursor };
  Kind kind = Kind::Write;
  int row = 0;          // MoveCursor; SetColor: the foreground
  int col = 0;          // MoveCursor; SetColor: the background
  std::string bytes{};  // Write

  static ConsoleOp moveCursor(int atRow, int atCol) { return {Kind::MoveCursor, atRow, atCol, {}}; }
  static ConsoleOp write(std::string text) { return {Kind::Write, 0, 0, std::move(text)}; }
  static ConsoleOp setColor(int fg, int bg) { return {Kind::SetColor, fg, bg, {}}; }
  static ConsoleOp lineEnd() { return {Kind::LineEnd, 0, 0, {}}; }
  static ConsoleOp eraseLeft() { return {Kind::EraseLeft, 0, 0, {}}; }
  static ConsoleOp showCursor() { return {Kind::ShowCursor, 0, 0, {}}; }
  bool operator==(const ConsoleOp&) const = default;
};

// What a painting sends: the caller's bytes (CP437, before any conversion of the line) and the
// console's operations. The two go to different places, so only each one's own order counts.
struct Painting {
  std::string caller;
  std::vector<ConsoleOp> console;
};

class Painter {
 public:
  explicit Painter(const PaintState& state) : state_(state) {}

  // Display: `text` at the tracked cursor or (row, col), in fg on bg.
  void display(std::string_view text, const DisplayOptions& options);
  // NewLines: `count` line breaks; the cursor ends at column 1 of at most row 23.
  void newLines(std::int16_t count);
  // ClearScreen, but for the status line, which the caller of this repaints on the console.
  void clearScreen(Color bg);
  // ClrEol: from (row, col) to the end of that line.
  void clrEol(std::int16_t row, std::int16_t col, Color bg);
  // Backspace of the input echo: the cell left of the cursor blanked on both screens, the
  // tracked cursor one cell back (to column 80 of the row above from column 1).
  void eraseLeft();

  PaintState& state() { return state_; }
  const PaintState& state() const { return state_; }
  const Painting& painting() const { return painting_; }

 private:
  void toConsole(ConsoleOp op) {
    if (state_.localDisplay) painting_.console.push_back(std::move(op));
  }
  void toCaller(std::string_view bytes) {
    if (state_.remoteCaller) painting_.caller += bytes;
  }

  PaintState state_;
  Painting painting_;
};

}  // namespace qz
