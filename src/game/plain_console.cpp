#include "game/plain_console.h"

#include "screen/ansi_color.h"
#include "terminal/terminal_text.h"

namespace qz::game {

PlainConsole::PlainConsole(std::FILE* out, bool terminal, std::istream& in, bool echoedInput)
    : out_(out), terminal_(terminal), in_(in), echoedInput_(echoedInput) {}

PlainConsole::~PlainConsole() {
  // Leave the sysop's terminal in its own colours.
  if (terminal_) put("\x1b[0m");
  flush();
}

void PlainConsole::clearScreen() {
  if (terminal_) put("\x1b[2J\x1b[1;1f");
}

void PlainConsole::color(int fg, int bg) {
  if (terminal_) put(ansiColorParts(fg, bg).joined());
}

void PlainConsole::write(std::string_view text) {
  // The texts name files the sysop's settings name.
  put(platform::terminalText(text));
}

void PlainConsole::line(std::string_view text) {
  write(text);
  put("\n");
}

void PlainConsole::lineAt(int row, int col, std::string_view text) {
  if (terminal_) put("\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "f");
  line(text);
}

void PlainConsole::terminalBytes(std::string_view bytes) {
  if (terminal_) put(bytes);
}

void PlainConsole::put(std::string_view bytes) {
  // fwrite of nothing may be handed a null pointer, which it must not be.
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), out_);
}

void PlainConsole::flush() {
  std::fflush(out_);
}

std::optional<std::string> PlainConsole::readLine() {
  flush();
  std::string answer;
  if (!std::getline(in_, answer)) return std::nullopt;
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  if (!echoedInput_) put("\n");
  return answer;
}

}  // namespace qz::game
