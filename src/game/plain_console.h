// The local screen of the nightly run and the utility: standard output and input. On a terminal
// the screen gets the ANSI colour and cursor sequences; anywhere else (cron, a log file, a pipe)
// the same messages go out as plain lines without any escape sequence.
#pragma once

#include <cstdio>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace qz::game {

class PlainConsole {
 public:
  // `echoedInput`: the terminal echoes what is typed, Enter included; without it a line end is
  // written after each answer so that the next text starts on a line of its own.
  PlainConsole(std::FILE* out, bool terminal, std::istream& in, bool echoedInput);
  ~PlainConsole();
  PlainConsole(const PlainConsole&) = delete;
  PlainConsole& operator=(const PlainConsole&) = delete;

  bool terminal() const { return terminal_; }

  void clearScreen();
  // The colour of what follows (terminal only).
  void color(int fg, int bg);
  // Text at the cursor, without a line end; a byte a terminal would act on is shown as a glyph.
  void write(std::string_view text);
  void line(std::string_view text = {});
  // A line at (row, col) on a terminal; elsewhere simply a line.
  void lineAt(int row, int col, std::string_view text);
  // Bytes for a terminal only (artwork full of escape sequences); dropped elsewhere.
  void terminalBytes(std::string_view bytes);
  void flush();

  // One answer typed after a prompt; nothing at the end of the input.
  std::optional<std::string> readLine();

 private:
  void put(std::string_view bytes);  // as they are

  std::FILE* out_;
  bool terminal_;
  std::istream& in_;
  bool echoedInput_;
};

}  // namespace qz::game
