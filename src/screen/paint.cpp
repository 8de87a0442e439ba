#include "screen/paint.h"

#include <algorithm>

#include "screen/ansi_color.h"
#include "screen/color_markup.h"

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

std::string cursorPosition(std::int16_t row, std::int16_t col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "f";
}

// The `index`-th number of a control sequence's parameters, 1 when it is missing or 0.
int parameter(std::string_view params, std::size_t index) {
  for (; index > 0; --index) {
    const std::size_t semicolon = params.find(';');
    params =
        semicolon == std::string_view::npos ? std::string_view() : params.substr(semicolon + 1);
  }
  int n = 0;
  for (std::size_t i = 0; i < params.size() && params[i] >= '0' && params[i] <= '9' && n < 1000;
       ++i) {
    n = n * 10 + (params[i] - '0');
  }
  return n == 0 ? 1 : n;
}

// The column a control sequence leaves the cursor in, given `col` before it (0: not known); 0
// when it cannot be told, as after a restored position or a clear (which homes the cursor on
// some terminals and not on others).
int columnAfter(std::string_view params, char final, int col) {
  switch (final) {
    case 'H':
    case 'f':
      return std::clamp(parameter(params, 1), 1, static_cast<int>(kLastCol));
    case 'G':
      return std::clamp(parameter(params, 0), 1, static_cast<int>(kLastCol));
    case 'C':
      return col == 0 ? 0 : std::min(static_cast<int>(kLastCol), col + parameter(params, 0));
    case 'D':
      return col == 0 ? 0 : std::max(1, col - parameter(params, 0));
    case 'A':
    case 'B':
    case 'K':
    case 'm':
      return col;
    default:
      return 0;
  }
}

}  // namespace

bool endsPastLastColumn(std::string_view text, int col, bool pastBefore) {
  bool past = pastBefore;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto ch = static_cast<unsigned char>(text[i]);
    if (ch == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7e)) ++end;
      // Colours leave the cursor where it is; a move puts it where the sequence says, or
      // somewhere this cannot tell until the next CR.
      if (end < text.size() && text[end] != 'm') {
        past = false;
        col = columnAfter(text.substr(i + 2, end - i - 2), text[end], col);
      }
      i = end;
    } else if (ch == '\r') {
      col = 1;
      past = false;
    } else if (col == 0) {
      // Not known: nothing written can be said to reach the last column.
    } else if (ch == '\b') {
      col = std::max(1, col - 1);
      past = false;
    } else if (ch == '\t') {
      col = std::min<int>(kLastCol, (col - 1) / 8 * 8 + 9);
      past = false;
    } else if (ch < 0x20 || ch == 0x7f) {
      if (ch == '\n' || ch == '\f') past = false;
    } else {
      if (past) {
        col = 1;
        past = false;
      }
      if (col >= kLastCol) {
        past = true;
      } else {
        ++col;
      }
    }
  }
  return past;
}

void Painter::display(std::string_view text, const DisplayOptions& options) {
  const std::int16_t fg = options.fg.number();
  const std::int16_t bg = options.bg.number();
  if (options.row != 0) state_.curRow = options.row;
  if (options.col != 0) state_.curCol = options.col;

  std::string shown(text);
  applyCase(shown, options.textCase);

  std::string coloured = ansiColorParts(fg, bg, state_.colorCaller).joined() + shown;
  if (options.blink) applyBlink(coloured, fg);
  std::string plain = shown;

  if (options.markup) {
    if (shown.find_first_of("*%") != std::string::npos) plain = StripModifiers(plain);
    if (state_.rawText != 1) applyMarkup(coloured, plain, fg, bg, options.blink);
  }

  state_.curRow = std::clamp(state_.curRow, std::int16_t{1}, kLastRow);
  state_.curCol = std::clamp(state_.curCol, std::int16_t{1}, kLastCol);
  if (options.center && plain.size() < 81) {
    int spare = 80 - static_cast<int>(plain.size());
    state_.curCol = static_cast<std::int16_t>(spare < 2 ? 1 : spare / 2);
  }

  std::string out;
  if (state_.ansiCaller) {
    out = cursorPosition(state_.curRow, state_.curCol);
    out += state_.colorCaller ? coloured : plain;
    out += "\x1b[0m";
  } else {
    out = plain;
  }

  toConsole(ConsoleOp::moveCursor(state_.curRow, state_.curCol));
  toConsole(ConsoleOp::write(out));
  if (options.beep) out += '\a';
  toCaller(out);
  // An ANSI caller's text starts where it was placed; a plain caller's goes on from the last.
  state_.pastLastColumn = state_.ansiCaller
                              ? endsPastLastColumn(plain, state_.curCol)
                              : endsPastLastColumn(plain, state_.curCol, state_.pastLastColumn);

  state_.curCol =
      static_cast<std::int16_t>(std::min<std::size_t>(kLastCol, state_.curCol + plain.size()));
  if (options.newline) newLines(1);

  toConsole(ConsoleOp::setColor(15, 0));
  state_.rawText = 0;
}

void Painter::newLines(std::int16_t count) {
  if (count < 1) return;
  for (std::int16_t n = 0; n < count; ++n) {
    toCaller(state_.pastLastColumn ? kBreakPastLastColumn : "\r\n");
    state_.pastLastColumn = false;
    toConsole(ConsoleOp::lineEnd());
    if (++state_.curRow > kLastRow) {
      // One more line for the caller, so that a 24-line screen scrolls and row 23 is fresh.
      if (!state_.lastInputLoneCr) toCaller("\r\n");
      state_.curRow = kLastRow;
    }
  }
  state_.curCol = 1;
}

void Painter::clearScreen(Color background) {
  std::int16_t bg = background.number();
  state_.curRow = 1;
  state_.curCol = 1;
  state_.pastLastColumn = false;
  if (bg >= 32) {
    bg = 0;
  } else if (bg >= 8) {
    bg = static_cast<std::int16_t>(bg % 8);
  }
  std::string clear = ansiColorParts(15, bg, state_.colorCaller).joined() + "\x1b[2J";
  // Only ANSI-BBS terminals home the cursor on the clear; VT100-rule ones (xterm, PuTTY) leave
  // it where it was, so the caller gets the home as well.
  toCaller(state_.ansiCaller ? clear + "\x1b[H" : std::string("\f"));
  toConsole(ConsoleOp::moveCursor(1, 1));
  toConsole(ConsoleOp::write(clear));
  toConsole(ConsoleOp::lineEnd());
}

void Painter::clrEol(std::int16_t row, std::int16_t col, Color bg) {
  if (row < 1 || row > kLastRow || col < 1 || col > kLastCol) return;
  std::string erase = ansiColorParts(15, bg.number(), state_.colorCaller).joined() + "\x1b[0K";
  // No line end after it: on row 23 that would scroll the sysop's text window away from what
  // the caller sees.
  toConsole(ConsoleOp::moveCursor(row, col));
  toConsole(ConsoleOp::write(erase));
  // Empty text, colour 0 on 0, no flags: the door's way of moving both cursors.
  if (state_.remoteCaller) {
    display("", {.row = row, .col = col});
    toCaller(erase);
  }
  display("", {.row = state_.curRow, .col = state_.curCol});
  toConsole(ConsoleOp::moveCursor(state_.curRow, state_.curCol));
}

void Painter::eraseLeft() {
  toConsole(ConsoleOp::eraseLeft());
  // Past the last column the two kinds of terminal stand on different rows: an ANSI caller is
  // put back in column 80 first.
  if (state_.pastLastColumn && state_.ansiCaller) {
    toCaller(cursorPosition(state_.curRow, state_.curCol));
  }
  state_.pastLastColumn = false;
  toCaller("\b \b");
  if (state_.curCol > 1) {
    --state_.curCol;
  } else if (state_.curRow > 1) {
    --state_.curRow;
    state_.curCol = kLastCol;
  }
  toConsole(ConsoleOp::moveCursor(state_.curRow, state_.curCol));
  toConsole(ConsoleOp::showCursor());
}

}  // namespace qz
