// The local console on a real terminal: the door's controlling terminal, in raw mode while the
// door runs.
#pragma once

#include <csignal>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/terminal_mode.h"

namespace qz::platform {

class TerminalConsole final : public Console {
 public:
  // Takes over `fd` (an open terminal): raw mode and the text window on rows 1 to 23.
  TerminalConsole(int fd, bool utf8Terminal);
  ~TerminalConsole() override;

  bool hasTerminal() const override { return true; }
  std::string readKey() override;
  bool waitForKey(int millis) override;
  // -1 once the terminal has hung up.
  int keyboardFd() const override { return keyboardGone_ ? -1 : fd_; }
  void suspend() override;
  void resume() override;
  void restore() override;
  void restoreFromSignal() noexcept override;

 protected:
  void emit(std::string_view bytes) override;

 private:
  bool drain();  // reads what is waiting into the decoder; false when nothing was

  int fd_;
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
