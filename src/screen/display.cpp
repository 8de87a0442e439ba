#include "screen/display.h"

#include "caller/caller_record.h"
#include "platform/console.h"
#include "screen/paint.h"
#include "screen/screen_io.h"
#include "screen/screen_state.h"
#include "screen/status_line.h"

namespace qz {

namespace {

void carryOut(const Painting& painting) {
  platform::Console* console = localConsole();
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
  sendToCaller(painting.caller);
}

}  // namespace

PaintState CurrentPaintState() {
  return {.curRow = Screen.CurRow,
          .curCol = Screen.CurCol,
          .rawText = Screen.RawText,
          .ansiCaller = Caller.ansiTerminal == -1,
          .colorCaller = Caller.colorGraphics == -1,
          .remoteCaller = Caller.localMode != 1,
          .localDisplay = localDisplayOn(),
          .lastInputLoneCr = Screen.InputLine == "\r"};
}

void ShowPainting(const Painter& painter) {
  carryOut(painter.painting());
  Screen.CurRow = painter.state().curRow;
  Screen.CurCol = painter.state().curCol;
  Screen.RawText = painter.state().rawText;
}

void Display(std::string_view text, const DisplayOptions& options) {
  Painter painter(CurrentPaintState());
  painter.display(text, options);
  ShowPainting(painter);
}

void NewLines(std::int16_t count) {
  Painter painter(CurrentPaintState());
  painter.newLines(count);
  ShowPainting(painter);
}

void ClearScreen(Color bg) {
  Painter painter(CurrentPaintState());
  painter.clearScreen(bg);
  ShowPainting(painter);
  if (localDisplayOn()) StatusLine();
}

void ClrEol(std::int16_t row, std::int16_t col, Color bg) {
  Painter painter(CurrentPaintState());
  painter.clrEol(row, col, bg);
  ShowPainting(painter);
}

}  // namespace qz
