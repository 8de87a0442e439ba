// Raw mode on a terminal, and getting the terminal's own settings back on every way out.
#pragma once

#include <termios.h>

namespace qz::platform {

// Raw bytes: no echo, no line editing, no signals, no CR/LF translation, no flow control,
// 8 data bits without parity; a read returns as soon as one byte is there. The one raw mode of
// every terminal the program drives: the caller's, a serial line, the sysop's console.
void makeRawMode(termios& mode);

class TerminalMode {
 public:
  TerminalMode() = default;
  ~TerminalMode() { restore(); }
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;

  // Remembers the settings of the terminal on `fd` and switches it to raw mode: no echo, no line
  // editing, no signals from keys, no flow control, no output processing, reads that never wait.
  // False (and nothing changed) when `fd` is no terminal.
  bool enterRaw(int fd);
  // Raw mode again after leaveRaw().
  void reenterRaw();
  // The remembered settings, for a while (an interactive shell); reenterRaw() comes back.
  void leaveRaw();
  // The remembered settings, for good. Doing it twice does no harm.
  void restore();
  // The same, from a signal handler: only async-signal-safe calls.
  void restoreFromSignal() const noexcept;

  bool active() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  termios saved_{};
  termios raw_{};
};

}  // namespace qz::platform
