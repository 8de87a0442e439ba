// Seeds: tests/fixtures/nightly/*/before/tickets.dat tests/fixtures/fuzz/tickets.dat
// The bounded line reader against a plain reading of the same rules: lines end at LF, CR LF or a
// lone CR; the first Ctrl-Z ends the text (what precedes it on its line is a line when it is not
// empty) and every line after it comes marked; a line longer than the bound comes in pieces,
// which joined give the line. The first byte of the input chooses the bound.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_bytes.h"
#include "game_files.h"
#include "storage/bounded_line_reader.h"

namespace {

struct Line {
  std::string text;
  bool afterCtrlZ;
  bool operator==(const Line&) const = default;
};

void split(std::string_view part, bool afterCtrlZ, std::vector<Line>& lines) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (part[i] != '\n' && part[i] != '\r') continue;
    lines.push_back({std::string(part.substr(start, i - start)), afterCtrlZ});
    if (part[i] == '\r' && i + 1 < part.size() && part[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < part.size()) lines.push_back({std::string(part.substr(start)), afterCtrlZ});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t longest = 1 + data[0] % 64;
  const std::string_view bytes = qz::fuzz::bytesOf(data + 1, size - 1);
  std::vector<Line> expected;
  const std::size_t z = bytes.find('\x1a');
  split(bytes.substr(0, z), false, expected);
  if (z != std::string_view::npos) split(bytes.substr(z + 1), true, expected);

  const qz::fuzz::GameDirectory gameDir({{"t.dat", std::string(bytes)}});
  qz::platform::BoundedLineReader reader("t.dat", longest);
  std::vector<Line> read;
  qz::platform::TextLine line;
  while (reader.next(line)) {
    if (!line.longLine && line.text.size() > longest) std::abort();
    std::string text(line.text);
    std::string_view piece;
    while (line.longLine && reader.nextPiece(piece)) text += piece;
    if (line.longLine != (text.size() > longest)) std::abort();
    if (reader.lineNumber() != static_cast<std::int64_t>(read.size() + 1)) std::abort();
    read.push_back({text, line.afterCtrlZ});
  }
  if (read != expected) std::abort();
  return 0;
}
