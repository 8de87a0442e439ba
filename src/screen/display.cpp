/*
 * Carries out screen output in three steps: the visit's state is copied into a PaintState, a
 * Painter works out the bytes, console calls and new cursor from it, and ShowPainting sends them
 * and stores the cursor back. The next painting must take its state after that, or it starts from
 * an old cursor.
 */
#include "screen/display.h"

#include "caller/caller_record.h"
#include "screen/paint.h"
#include "screen/screen_io.h"
#include "screen/screen_state.h"
#include "screen/screen_visit.h"
#include "screen/status_line.h"
#include "terminal/console.h"

namespace qz {

namespace {

void carryOut(ScreenVisit& v, const Painting& painting) {
  platform::Console* console = localConsole(v);
  if (console != nullptr) {
    for (const ConsoleOp& op : painting.console) {
      switch (op.kind) {
        case ConsoleOp::Kind::MoveCursor:
          console->moveCursor(op.row, op.col);
          break;
        case ConsoleOp::Kind::Write:
          console->write(op.bytes);
          break;
        case ConsoleOp::Kind::SetColor:
          console->setColor(op.row, op.col);
          break;
        case ConsoleOp::Kind::LineEnd:
          console->lineEnd();
          break;
        case ConsoleOp::Kind::EraseLeft:
          console->eraseLeft();
          break;
        case ConsoleOp::Kind::ShowCursor:
          console->showCursor(true);
          break;
      }
    }
  }
  // Needs no check here: sendToCaller does nothing for empty bytes or a local visit.
  sendToCaller(v, painting.caller);
}

}  // namespace

PaintState CurrentPaintState(ScreenVisit& v) {
  return {.curRow = v.screen.CurRow,
          .curCol = v.screen.CurCol,
          .rawText = v.screen.RawText,
          .ansiCaller = v.caller.ansiTerminal,
          .colorCaller = v.caller.colorGraphics,
          .remoteCaller = !v.caller.localMode,
          .localDisplay = localDisplayOn(v),
          .lastInputLoneCr = v.screen.lastInputLoneCr,
          .pastLastColumn = v.screen.callerPastLastColumn};
}

// Call it once per painter, since the painting is not emptied and would be sent again. Only the
// fields that painting changes are stored back.
void ShowPainting(ScreenVisit& v, const Painter& painter) {
  carryOut(v, painter.painting());
  v.screen.CurRow = painter.state().curRow;
  v.screen.CurCol = painter.state().curCol;
  v.screen.RawText = painter.state().rawText;
  v.screen.callerPastLastColumn = painter.state().pastLastColumn;
}

void Display(ScreenVisit& v, std::string_view text, const DisplayOptions& options) {
  Painter painter(CurrentPaintState(v));
  painter.display(text, options);
  ShowPainting(v, painter);
}

// From row 22 a count of 3 ends on row 23 and sends a remote caller five line breaks, or three
// after a lone CR.
void NewLines(ScreenVisit& v, std::int16_t count) {
  Painter painter(CurrentPaintState(v));
  painter.newLines(count);
  ShowPainting(v, painter);
}

void ClearScreen(ScreenVisit& v, Color bg) {
  Painter painter(CurrentPaintState(v));
  painter.clearScreen(bg);
  ShowPainting(v, painter);
  // Comes after ShowPainting because StatusLine puts the console cursor back at the tracked
  // position, which must already be row 1, column 1.
  if (localDisplayOn(v)) StatusLine(v);
}

// A position off the 23 by 80 area changes nothing. With a remote caller the tracked cursor ends
// at (row, col); in a local visit it stays in place.
void ClrEol(ScreenVisit& v, std::int16_t row, std::int16_t col, Color bg) {
  Painter painter(CurrentPaintState(v));
  painter.clrEol(row, col, bg);
  ShowPainting(v, painter);
}

}  // namespace qz
