// What a terminal shows: bytes rendered by libvterm into a grid of cells (80 x 25 unless told),
// read back by row and column counted from 1. For checking what the caller's terminal (CP437
// bytes) or the sysop's terminal (UTF-8) displays, independently of the door's own screen model.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace qz::test {

class VtermScreen {
 public:
  enum class Charset { Cp437, Utf8 };

  explicit VtermScreen(Charset charset = Charset::Cp437, int rows = 25, int cols = 80);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void feed(std::string_view bytes);

  // The character in a cell (a blank for an empty one).
  char32_t glyph(int row, int col) const;
  // The cell's PC text attribute: blink bit 7, background bits 4-6, foreground bits 0-3.
  std::uint8_t attr(int row, int col) const;
  // `count` cells from (row, col) as UTF-8.
  std::string text(int row, int col = 1, int count = -1) const;
  int cursorRow() const;
  int cursorCol() const;
  int rows() const { return rows_; }
  int cols() const { return cols_; }

 private:
  Charset charset_;
  int rows_;
  int cols_;
  VTerm* vt_;
  VTermScreen* screen_;
  void* iconv_;  // CP437 to UTF-8
};

}  // namespace qz::test
