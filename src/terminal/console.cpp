/*
 * Turns drawing calls into bytes for the shadow screen, the terminal and any watchers. Most of
 * them build an ANSI sequence and pass it to write, which converts the character set and hands two
 * forms to send: UTF-8 for the shadow and the watchers, the terminal's own for the subclass.
 * Reading the screen back, by cell, cursor or paint, asks the shadow and never the terminal. Keys
 * come from the subclass first.
 */
#include "terminal/console.h"

#include "terminal/cp437.h"
#include "terminal/watch_server.h"

namespace qz::platform {

namespace {

constexpr char kTextWindow[] = "\x1b[1;23r";
// Indexed by PC colour, whose red and blue bits are swapped in ANSI: PC 1, blue, gives '4'.
constexpr char kAnsiDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

}  // namespace

std::string cursorSequence(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// The leading 0 clears bold and blink left from before. 0x1E gives ESC[0;1;33;44m: bit 3 adds the
// 1, colour 6 becomes 3 and background 1 becomes 4.
std::string attributeSequence(std::uint8_t attr) {
  std::string seq = "\x1b[0;";
  if (attr & 0x08) seq += "1;";
  if (attr & 0x80) seq += "5;";
  seq += '3';
  seq += kAnsiDigit[attr & 7];
  seq += ";4";
  seq += kAnsiDigit[(attr >> 4) & 7];
  seq += 'm';
  return seq;
}

Console::Console(bool utf8Terminal) : utf8Terminal_(utf8Terminal) {
  // Every console starts with the text window; a terminal gets it from its own constructor.
  shadow_.feed(kTextWindow);
}

Console::~Console() = default;

void Console::send(std::string_view utf8, std::string_view terminalBytes) {
  // The shadow goes first: a terminal too small to show the screen whole is painted from it inside
  // emitScreen.
  shadow_.feed(utf8);
  emitScreen(terminalBytes);
  if (watchers_ != nullptr) watchers_->output(utf8);
}

void Console::write(std::string_view bytes) {
  std::string utf8 = cp437TextToUtf8(bytes);
  send(utf8, utf8Terminal_ ? std::string_view(utf8) : bytes);
}

void Console::writeGlyphs(std::string_view bytes) {
  std::string utf8 = cp437GlyphsToUtf8(bytes);
  if (utf8Terminal_) {
    send(utf8, utf8);
  } else {
    send(utf8, cp437GlyphsToBytes(bytes));
  }
}

void Console::writeUtf8(std::string_view utf8) {
  if (utf8Terminal_) {
    send(utf8, utf8);
  } else {
    send(utf8, utf8TextToCp437(utf8));
  }
}

void Console::moveCursor(int row, int col) {
  write(cursorSequence(row, col));
}

void Console::setWindow(int top, int bottom) {
  windowTop_ = top;
  windowBottom_ = bottom;
  write("\x1b[" + std::to_string(top) + ";" + std::to_string(bottom) + "r");
}

void Console::setColor(int fg, int bg) {
  // Foreground 20 on background 1 gives 0x94: 0x10 for the background, 4 for the colour, 0x80 for
  // blinking.
  auto attr = static_cast<std::uint8_t>(((bg & 7) << 4) | (fg & 15) | (fg >= 16 ? 0x80 : 0));
  write(attributeSequence(attr));
}

void Console::showCursor(bool visible) {
  cursorVisible_ = visible;
  write(visible ? "\x1b[?25h" : "\x1b[?25l");
}

void Console::clear() {
  write("\x1b[2J\x1b[H");
}

void Console::drawCell(int row, int col, std::uint8_t ch, std::uint8_t attr) {
  if (row < 1 || row > kConsoleRows || col < 1 || col > kConsoleCols) return;
  // Esc 7 / Esc 8 save and restore the cursor together with the writing colour.
  write(
      "\x1b"
      "7" +
      cursorSequence(row, col) + attributeSequence(attr));
  writeGlyphs(std::string_view(reinterpret_cast<const char*>(&ch), 1));
  write(
      "\x1b"
      "8");
}

CursorPos Console::eraseLeft() {
  CursorPos pos = cursor();
  if (pos.col > 1) {
    --pos.col;
  } else if (pos.row > 1) {
    --pos.row;
    pos.col = kConsoleCols;
  } else {
    return pos;
  }
  moveCursor(pos.row, pos.col);
  write(" ");
  // Writing the blank moved the cursor on, or left a wrap pending at column 80; this puts it back.
  moveCursor(pos.row, pos.col);
  return pos;
}

void Console::beep() {
  emit("\a");
  if (watchers_ != nullptr) watchers_->output("\a");
}

void Console::attachWatchers(WatchServer* watchers) {
  // The old server's painter holds a pointer to this console, so it is taken away before the
  // server is let go.
  if (watchers_ != nullptr) watchers_->setPainter(nullptr);
  watchers_ = watchers;
  if (watchers_ == nullptr) return;
  watchers_->setPainter([this] { return paint(); });
  watchers_->repaintAll();
}

std::string Console::nextKey() {
  std::string key = readKey();
  if (key.empty() && watchers_ != nullptr) key = watchers_->readKey();
  return key;
}

bool Console::keyDecoded() {
  return waitForKey(0) || (watchers_ != nullptr && watchers_->hasKey());
}

std::string Console::paint() const {
  // CAN first: it ends whatever sequence an earlier, broken-off output left open.
  std::string out = "\x18\x1b[0m\x1b[?25l\x1b[r\x1b[2J";
  for (int row = 1; row <= kConsoleRows; ++row) {
    out += cursorSequence(row, 1);
    // No attribute equals -1, so the first cell of each row sets its colour.
    int current = -1;
    for (int col = 1; col <= kConsoleCols; ++col) {
      const std::uint16_t c = shadow_.cell(row, col);
      const int attr = c >> 8;
      if (attr != current) {
        out += attributeSequence(static_cast<std::uint8_t>(attr));
        current = attr;
      }
      const char ch = static_cast<char>(c & 0xFF);
      out += cp437GlyphsToUtf8(std::string_view(&ch, 1));
    }
  }
  // Setting the scroll region homes the cursor, so its position has to come after this.
  out += "\x1b[" + std::to_string(windowTop_) + ";" + std::to_string(windowBottom_) + "r";
  out += attributeSequence(shadow_.penAttribute());
  const CursorPos at = shadow_.cursor();
  out += cursorSequence(at.row, at.col);
  if (cursorVisible_) out += "\x1b[?25h";
  return out;
}

ScreenCells Console::cells() const {
  ScreenCells cells{};
  for (int row = 1; row <= kConsoleRows; ++row) {
    for (int col = 1; col <= kConsoleCols; ++col) {
      cells[static_cast<std::size_t>((row - 1) * kConsoleCols + col - 1)] = shadow_.cell(row, col);
    }
  }
  return cells;
}

}  // namespace qz::platform
