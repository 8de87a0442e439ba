// The local console on a real terminal: the door's controlling terminal, in raw mode while the
// door runs.
#pragma once

#include <csignal>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "system/terminal_mode.h"
#include "system/unique_fd.h"
#include "terminal/console.h"
#include "terminal/key_decoder.h"

namespace qz::platform {

// The screen is 80 x 25 whatever the terminal's size. A terminal of at least that size gets the
// bytes as they are written. A smaller one (or one resized smaller: SIGWINCH) is redrawn from
// the shadow screen instead: the status rows 24 and 25 come last, the bottom rows of the text
// window that fit above them, and each row is cut at the terminal's last column. A notice says
// what is not shown, whole, in rows the screen never paints: below it on a terminal of more
// than 25 rows, else on the terminal's first rows, the screen's below them.
class TerminalConsole final : public Console {
 public:
  // Takes over `fd` (an open terminal): raw mode and the text window on rows 1 to 23.
  TerminalConsole(UniqueFd fd, bool utf8Terminal);
  ~TerminalConsole() override;

  bool hasTerminal() const override { return true; }
  std::string readKey() override;
  bool waitForKey(int millis) override;
  // -1 once the terminal has hung up.
  int keyboardFd() const override { return keyboardGone_ ? -1 : fd_.get(); }
  void suspend() override;
  void resume() override;
  void restore() override;
  void restoreFromSignal() noexcept override;

 protected:
  void emit(std::string_view bytes) override;
  void emitScreen(std::string_view bytes) override;

 private:
  // How much of the screen the terminal shows: all of it, or its bottom `rows` rows and left
  // `cols` columns from the terminal's row `top`, and the notice of what is cut on the rows
  // from `noticeRow` (0: none).
  struct Fit {
    int rows = kConsoleRows;
    int cols = kConsoleCols;
    int top = 1;
    int noticeRow = 0;
    std::vector<std::string> notice;
    bool whole() const { return rows == kConsoleRows && cols == kConsoleCols; }
    bool operator==(const Fit&) const = default;
  };

  bool drain();  // reads what is waiting into the decoder; false when nothing was
  // Takes up a change of the terminal's size signalled since the last look; true when the
  // terminal has been redrawn for a new fit.
  bool followSize();
  bool adopt(Fit fit);
  // What a terminal of `rows` x `cols` shows.
  static Fit fitOn(int rows, int cols);
  // The shadow's cells that changed since they were last drawn, onto the terminal; with
  // `withCursor`, then the cursor where the shadow has it (as near as the terminal shows).
  void paint(bool withCursor);
  // Draws the notice of what is cut where the fit puts it.
  void drawNotice();

  UniqueFd fd_;
  Fit fit_;
  unsigned resizesSeen_ = 0;
  // Each shadow cell as last drawn (a value no cell has: not drawn yet), when not passing bytes.
  std::vector<std::uint32_t> painted_;
  CursorPos paintedCursor_{0, 0};
  bool paintedCursorVisible_ = false;
  TerminalMode mode_;
  KeyDecoder decoder_;
  bool restored_ = false;
  bool keyboardGone_ = false;
};

// The console for a door visit: the terminal at `ttyPath` (the controlling terminal) when it can
// be opened and is not the caller's line, that is no descriptor in `callerFds` is the same
// device; otherwise a console without a terminal.
std::unique_ptr<Console> openLocalConsole(const std::vector<int>& callerFds,
                                          const char* ttyPath = "/dev/tty");

// Whether two descriptors are the same terminal. fstat of /dev/tty shows /dev/tty itself, not
// the terminal it stands for; the terminal's own device number (TIOCGDEV) tells.
bool sameTerminal(int a, int b);

// Whether the locale of the environment (LC_ALL, LC_CTYPE, LANG) uses UTF-8.
bool localeIsUtf8();

// Puts the console's terminal and the caller's standard input/output back before the program dies
// of one of `signals` (the signal is then delivered as usual). SIGHUP is not among the defaults:
// it is the caller's hang-up, which the door turns into carrier loss. A later handler for one of
// the signals replaces this one.
void restoreTerminalsOnSignals(Console& console,
                               std::initializer_list<int> signals = {SIGINT, SIGQUIT, SIGTERM});
// The console is going away: the handler no longer touches it.
void forgetConsoleOnSignals(Console& console);

}  // namespace qz::platform
