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
  // How the terminal takes a character written in the last column and a clear:
  //  - Vt100: it stays in the last column until the next character (deferred wrap), and ESC[2J
  //    leaves the cursor where it was (xterm, PuTTY, libvterm itself);
  //  - AnsiBbs: it moves to the next row at once, scrolling at the bottom, and ESC[2J also homes
  //    the cursor (the PC's ANSI driver and the BBS terminals that copy it).
  enum class Rules { Vt100, AnsiBbs };

  explicit VtermScreen(Charset charset = Charset::Cp437, int rows = 25, int cols = 80,
                       Rules rules = Rules::Vt100);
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
  // The bytes as they come, to libvterm.
  void write(std::string_view bytes);
  // ANSI-BBS rules on top of libvterm's: one byte at a time, with the escape sequences followed.
  void feedAnsiBbs(std::string_view bytes);

  Charset charset_;
  Rules rules_;
  int rows_;
  int cols_;
  VTerm* vt_;
  VTermScreen* screen_;
  void* iconv_;  // CP437 to UTF-8
  // Where feedAnsiBbs is in an escape sequence, and the sequence so far.
  enum class Escape { None, Esc, Intermediate, Csi } escape_ = Escape::None;
  std::string sequence_;
  std::string utf8Char_;  // a UTF-8 character not yet whole
};

}  // namespace qz::test
