#include "game/plain_console.h"

#include "screen/ansi_color.h"

namespace qz::game {

PlainConsole::PlainConsole(std::FILE* out, bool terminal, std::istream& in, bool echoedInput)
    : out_(out), terminal_(terminal), in_(in), echoedInput_(echoedInput) {}

PlainConsole::~PlainConsole() {
  // Leave the sysop's terminal in its own colours.
  if (terminal_) write("\x1b[0m");
  flush();
}

void PlainConsole::clearScreen() {
  if (terminal_) write("\x1b[2J\x1b[1;1f");
}

void PlainConsole::color(int fg, int bg) {
  if (terminal_) write(ansiColorParts(fg, bg).joined());
}

void PlainConsole::write(std::string_view text) {
  // fwrite must not be handed the null pointer of an empty view.
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), out_);
}

void PlainConsole::line(std::string_view text) {
  write(text);
  write("\n");
}

void PlainConsole::lineAt(int row, int col, std::string_view text) {
  if (terminal_) write("\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "f");
  line(text);
}

void PlainConsole::terminalBytes(std::string_view bytes) {
  if (terminal_) write(bytes);
}

void PlainConsole::flush() {
  std::fflush(out_);
}

std::optional<std::string> PlainConsole::readLine() {
  flush();
  std::string answer;
  if (!std::getline(in_, answer)) return std::nullopt;
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  if (!echoedInput_) write("\n");
  return answer;
}

}  // namespace qz::game
