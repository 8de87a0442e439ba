// Seeds: tests/fixtures/nightly/*/before/tickets.dat tests/fixtures/fuzz/tickets.dat
// tickets.dat as the nightly run reads it: every line that is not blank is parsed, and each
// ticket is checked against the winning numbers both through the drawing's lookup table and
// by plain comparison, which must agree. Lines after a Ctrl-Z and long lines are never tickets,
// and no line's bytes are given twice.
#include <cstdlib>

#include "fuzz_bytes.h"
#include "game/nightly_drawing.h"
#include "game_files.h"
#include "gamedata/tickets.h"

namespace {

qz::gamedata::WinningNumbers winning() {
  qz::gamedata::WinningNumbers w;
  w.numbers = {3, 7, 11, 19, 23, 42};
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = qz::fuzz::bytesOf(data, size);
  const qz::fuzz::GameDirectory gameDir({{"tickets.dat", std::string(bytes)}});
  // 49: looked up in the table; beyond the table's limit every number is compared.
  static const qz::game::WinningTable small(winning(), 49);
  static const qz::game::WinningTable large(winning(), 1e7F);
  qz::gamedata::TicketReader reader;
  qz::gamedata::TicketLine read;
  std::int64_t lastLine = 0;
  bool afterCtrlZ = false;
  std::size_t lineBytes = 0;
  while (reader.next(read)) {
    if (read.lineNumber <= lastLine || read.line.size() > bytes.size()) std::abort();
    lastLine = read.lineNumber;
    // Once past the Ctrl-Z, every line is set aside; a long one, too, comes in pieces.
    if ((afterCtrlZ && !read.afterCtrlZ) ||
        (read.wellFormed && (read.afterCtrlZ || read.longLine))) {
      std::abort();
    }
    afterCtrlZ = read.afterCtrlZ;
    lineBytes += read.line.size();
    std::string_view piece;
    while (read.longLine && reader.nextPiece(piece)) lineBytes += piece.size();
    if (lineBytes > bytes.size()) std::abort();
    if (!read.wellFormed) continue;
    const int plain = qz::game::matchCount(winning(), read.ticket);
    if (small.matchCount(read.ticket) != plain || large.matchCount(read.ticket) != plain) {
      std::abort();
    }
  }
  return 0;
}
