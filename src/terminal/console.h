// The sysop's local console: an 80 x 25 screen whose text window is rows 1 to 23 (rows 24 and
// 25 belong to the status line), and its keyboard. Everything written goes into a shadow screen
// as well as to the terminal, so the screen can be read back (and repainted) as PC cells.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "terminal/console_shadow.h"

namespace qz::platform {

class WatchServer;

// The whole screen, row by row: character in the low byte, text attribute in the high byte.
using ScreenCells = std::array<std::uint16_t, kConsoleRows * kConsoleCols>;

// The ANSI sequence for a text attribute: blink bit 7, background bits 4-6, foreground 0-3.
std::string attributeSequence(std::uint8_t attr);
// The ANSI sequence that puts the cursor at a row and column counted from 1.
std::string cursorSequence(int row, int col);

class Console {
 public:
  // `utf8Terminal`: the terminal shows UTF-8, so CP437 is converted on the way out. The text
  // window starts as rows 1 to 23.
  explicit Console(bool utf8Terminal);
  virtual ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // CP437 text with ANSI sequences; control bytes act as controls.
  void write(std::string_view bytes);
  // Every byte shown as its glyph (the arrows 24 to 27, for example); nothing in it acts.
  void writeGlyphs(std::string_view bytes);
  // UTF-8 text with ANSI sequences, as a shadow screen is fed: another console's screen (qzlotto
  // WATCH shows a door's console so). Whole characters only.
  void writeUtf8(std::string_view utf8);
  // CR LF: the next row, scrolling the text window when on its last row.
  void lineEnd() { write("\r\n"); }
  void moveCursor(int row, int col);
  // The scroll region; the cursor goes to row 1, column 1.
  void setWindow(int top, int bottom);
  // The colour plain text is written in; a foreground of 16 or more blinks.
  void setColor(int fg, int bg);
  void showCursor(bool visible);
  // The whole screen, status rows included, in the current colour; the cursor goes home.
  void clear();
  // One cell in an attribute, leaving the cursor and the writing colour as they were. Cells
  // outside the screen are not drawn.
  void drawCell(int row, int col, std::uint8_t ch, std::uint8_t attr);
  // Backspace: the cell left of the cursor becomes a blank and the cursor goes there (to column
  // 80 of the row above from column 1; nowhere from row 1, column 1). The new position.
  CursorPos eraseLeft();
  // The local beep; nothing on the screen.
  void beep();

  // Watchers (qzlotto WATCH) see what the console shows and type on its keyboard; nullptr: none.
  // They are given the whole screen now.
  void attachWatchers(WatchServer* watchers);
  WatchServer* watchers() const { return watchers_; }
  // The next key of the local keyboard, the console's own first and then a watcher's; "" when
  // none. What the door reads.
  std::string nextKey();
  // Whether a key has already been decoded (poll() cannot see those).
  bool keyDecoded();
  // UTF-8 bytes that paint the whole screen as it stands on a terminal: every cell in its
  // attribute, then the text window, the writing colour and the cursor.
  std::string paint() const;

  ScreenCells cells() const;
  std::uint16_t cell(int row, int col) const { return shadow_.cell(row, col); }
  CursorPos cursor() const { return shadow_.cursor(); }

  // False for a console without a terminal: its output only reaches the shadow screen.
  virtual bool hasTerminal() const = 0;
  // One key without waiting: "" when none, one character, or NUL and the scan code.
  virtual std::string readKey() = 0;
  // Waits up to `millis` for keyboard input; true when some may be there. A console without a
  // keyboard returns false at once, without waiting.
  virtual bool waitForKey(int millis) = 0;
  // The keyboard's descriptor for poll(), or -1.
  virtual int keyboardFd() const = 0;
  // Cooked mode and the whole screen for an interactive program, then back to raw mode with the
  // text window.
  virtual void suspend() = 0;
  virtual void resume() = 0;
  // The terminal as it was before the door; doing it twice does no harm.
  virtual void restore() = 0;
  // The same from a signal handler (async-signal-safe).
  virtual void restoreFromSignal() noexcept = 0;

 protected:
  // Bytes for the terminal, already in its character set.
  virtual void emit(std::string_view bytes) = 0;
  // Bytes the shadow screen has just been given, for the terminal: emitted as they are unless
  // the terminal shows the screen in some other way.
  virtual void emitScreen(std::string_view bytes) { emit(bytes); }
  bool utf8Terminal() const { return utf8Terminal_; }
  const ConsoleShadow& shadow() const { return shadow_; }
  // The scroll region and the cursor's visibility as last set.
  int windowTop() const { return windowTop_; }
  int windowBottom() const { return windowBottom_; }
  bool cursorVisible() const { return cursorVisible_; }

 private:
  // The same bytes for the shadow (always UTF-8) and the terminal.
  void send(std::string_view utf8, std::string_view terminalBytes);

  bool utf8Terminal_;
  ConsoleShadow shadow_;
  int windowTop_ = 1;
  int windowBottom_ = 23;
  bool cursorVisible_ = true;
  WatchServer* watchers_ = nullptr;
};

// No terminal: output is dropped, the shadow still follows it, the keyboard stays empty.
class NullConsole final : public Console {
 public:
  NullConsole() : Console(true) {}
  bool hasTerminal() const override { return false; }
  std::string readKey() override { return {}; }
  bool waitForKey(int) override { return false; }
  int keyboardFd() const override { return -1; }
  void suspend() override {}
  void resume() override {}
  void restore() override {}
  void restoreFromSignal() noexcept override {}

 protected:
  void emit(std::string_view) override {}
};

}  // namespace qz::platform
