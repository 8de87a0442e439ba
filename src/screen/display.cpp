#include "screen/display.h"

#include <algorithm>
#include <string>

#include "caller/caller_record.h"
#include "platform/console.h"
#include "screen/ansi_color.h"
#include "screen/color_markup.h"
#include "screen/screen_io.h"
#include "screen/screen_state.h"
#include "screen/screen_visit.h"
#include "screen/status_line.h"

namespace qz {

namespace {

constexpr std::int16_t kLastRow = 23;
constexpr std::int16_t kLastCol = 80;

void applyCase(std::string& text, TextCase textCase) {
  for (char& ch : text) {
    if (textCase == TextCase::Upper && ch >= 'a' && ch <= 'z') {
      ch = static_cast<char>(ch - 'a' + 'A');
    }
    if (textCase == TextCase::Lower && ch >= 'A' && ch <= 'Z') {
      ch = static_cast<char>(ch - 'A' + 'a');
    }
  }
}

std::int16_t clamp(std::int16_t value, std::int16_t low, std::int16_t high) {
  return std::clamp(value, low, high);
}

std::string cursorPosition(std::int16_t row, std::int16_t col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "f";
}

// Empty text, colour 0 on 0, no flags: the door's way of moving both cursors.
void moveBothCursors(ScreenVisit& v, std::int16_t row, std::int16_t col) {
  Display(v, "", {.row = row, .col = col});
}

}  // namespace

void Display(ScreenVisit& v, std::string_view text, const DisplayOptions& options) {
  const std::int16_t fg = options.fg.number();
  const std::int16_t bg = options.bg.number();
  if (options.row != 0) v.screen.CurRow = options.row;
  if (options.col != 0) v.screen.CurCol = options.col;

  std::string shown(text);
  applyCase(shown, options.textCase);

  std::string coloured = AnsiColor(v, fg, bg).joined() + shown;
  if (options.blink) applyBlink(coloured, fg);
  std::string plain = shown;

  if (options.markup) {
    if (shown.find_first_of("*%") != std::string::npos) plain = StripModifiers(plain);
    if (v.screen.RawText != 1) applyMarkup(v, coloured, plain, fg, bg, options.blink);
  }

  v.screen.CurRow = clamp(v.screen.CurRow, 1, kLastRow);
  v.screen.CurCol = clamp(v.screen.CurCol, 1, kLastCol);
  if (options.center && plain.size() < 81) {
    int spare = 80 - static_cast<int>(plain.size());
    v.screen.CurCol = static_cast<std::int16_t>(spare < 2 ? 1 : spare / 2);
  }

  std::string out;
  if (v.caller.ansiTerminal == -1) {
    out = cursorPosition(v.screen.CurRow, v.screen.CurCol);
    out += v.caller.colorGraphics == -1 ? coloured : plain;
    out += "\x1b[0m";
  } else {
    out = plain;
  }

  if (localDisplayOn(v)) {
    localConsole(v)->moveCursor(v.screen.CurRow, v.screen.CurCol);
    localConsole(v)->write(out);
  }
  if (options.beep) out += '\a';
  sendToCaller(v, out);

  v.screen.CurCol =
      static_cast<std::int16_t>(std::min<std::size_t>(kLastCol, v.screen.CurCol + plain.size()));
  if (options.newline) NewLines(v, 1);

  if (localDisplayOn(v)) localConsole(v)->setColor(15, 0);
  v.screen.RawText = 0;
}

void NewLines(ScreenVisit& v, std::int16_t count) {
  if (count < 1) return;
  for (std::int16_t n = 0; n < count; ++n) {
    sendToCaller(v, "\r\n");
    if (localDisplayOn(v)) localConsole(v)->lineEnd();
    if (++v.screen.CurRow > kLastRow) {
      // One more line for the caller, so that a 24-line screen scrolls and row 23 is fresh.
      if (!v.screen.lastInputLoneCr) sendToCaller(v, "\r\n");
      v.screen.CurRow = kLastRow;
    }
  }
  v.screen.CurCol = 1;
}

void ClearScreen(ScreenVisit& v, Color background) {
  std::int16_t bg = background.number();
  v.screen.CurRow = 1;
  v.screen.CurCol = 1;
  if (bg >= 32) {
    bg = 0;
  } else if (bg >= 8) {
    bg = static_cast<std::int16_t>(bg % 8);
  }
  std::string clear = AnsiColor(v, 15, bg).joined() + "\x1b[2J";
  // Only ANSI-BBS terminals home the cursor on the clear; VT100-rule ones (xterm, PuTTY) leave
  // it where it was, so the caller gets the home as well.
  sendToCaller(v, v.caller.ansiTerminal == -1 ? clear + "\x1b[H" : std::string("\f"));
  if (localDisplayOn(v)) {
    localConsole(v)->moveCursor(1, 1);
    localConsole(v)->write(clear);
    localConsole(v)->lineEnd();
    StatusLine(v);
  }
}

void ClrEol(ScreenVisit& v, std::int16_t row, std::int16_t col, Color bg) {
  if (row < 1 || row > kLastRow || col < 1 || col > kLastCol) return;
  std::string erase = AnsiColor(v, 15, bg.number()).joined() + "\x1b[0K";
  if (localDisplayOn(v)) {
    // No line end after it: on row 23 that would scroll the sysop's text window away from what
    // the caller sees.
    localConsole(v)->moveCursor(row, col);
    localConsole(v)->write(erase);
  }
  if (v.caller.localMode != 1) {
    moveBothCursors(v, row, col);
    sendToCaller(v, erase);
  }
  moveBothCursors(v, v.screen.CurRow, v.screen.CurCol);
  if (localDisplayOn(v)) localConsole(v)->moveCursor(v.screen.CurRow, v.screen.CurCol);
}

}  // namespace qz
