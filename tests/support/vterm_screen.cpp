/*
 * Feeds CP437 or UTF-8 bytes to libvterm and reads its cells back as characters and PC attributes.
 * feed hands a chunk on whole, or under the ANSI-BBS rules walks it byte by byte; the escape state
 * and the unfinished character are kept between calls, so a chunk may end in the middle of either.
 * Both ways go through write, which turns CP437 into UTF-8 first.
 */
#include "support/vterm_screen.h"

#include <iconv.h>
#include <vterm.h>
#include <stdexcept>

#include "terminal/cp437.h"

namespace qz::test {

namespace {

// PC colour numbers of the ANSI colours 0..7 (black red green yellow blue magenta cyan white).
constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int colourOf(const VTermColor& c, bool isForeground, bool bold) {
  bool isDefault = isForeground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c);
  int pc = isForeground ? 7 : 0;
  bool bright = isForeground && bold;
  // Index 12 gives kPcOfAnsi[4] = 1, then 1 | 8 = 9 as a foreground but still 1 as a background,
  // which has only three bits. Default, RGB and higher palette colours keep 7 or 0.
  if (!isDefault && VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx < 16) {
    pc = kPcOfAnsi[c.indexed.idx % 8];
    bright = bright || c.indexed.idx >= 8;
  }
  return isForeground && bright ? pc | 8 : pc;
}

void ignoreOutput(const char*, size_t, void*) {}

}  // namespace

VtermScreen::VtermScreen(Charset charset, int rows, int cols, Rules rules)
    : charset_(charset), rules_(rules), rows_(rows), cols_(cols), vt_(vterm_new(rows, cols)) {
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, ignoreOutput, nullptr);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
  iconv_t cd = iconv_open("UTF-8", "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP437 in iconv");
  iconv_ = cd;
}

VtermScreen::~VtermScreen() {
  iconv_close(static_cast<iconv_t>(iconv_));
  vterm_free(vt_);
}

void VtermScreen::feed(std::string_view bytes) {
  if (rules_ == Rules::AnsiBbs) {
    feedAnsiBbs(bytes);
  } else {
    write(bytes);
  }
}

void VtermScreen::feedAnsiBbs(std::string_view bytes) {
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    switch (escape_) {
      case Escape::None:
        break;
      case Escape::Esc:
        write(std::string_view(&byte, 1));
        // ESC ( B ends at the B by way of the intermediate state, while ESC 7 is over at once.
        escape_ = b == '['                 ? Escape::Csi
                  : b >= 0x20 && b <= 0x2f ? Escape::Intermediate
                                           : Escape::None;
        sequence_.clear();
        continue;
      case Escape::Intermediate:
        write(std::string_view(&byte, 1));
        if (b >= 0x30) escape_ = Escape::None;
        continue;
      case Escape::Csi:
        write(std::string_view(&byte, 1));
        if (b >= 0x40 && b <= 0x7e) {
          escape_ = Escape::None;
          // libvterm has already cleared on the J; only the exact parameter 2 also homes the
          // cursor, so ESC[J leaves it alone.
          if (b == 'J' && sequence_ == "2") write("\x1b[H");
        } else {
          sequence_ += byte;
        }
        continue;
    }
    if (b == 0x1b) {
      escape_ = Escape::Esc;
      write(std::string_view(&byte, 1));
      continue;
    }
    // Control bytes skip the last-column step: a CR sent at column 80 must not add a row.
    if (b < 0x20 || b == 0x7f) {
      write(std::string_view(&byte, 1));
      continue;
    }
    // A printable character: written in the last column, it takes the cursor to the next row
    // there and then, as CR LF would.
    if (charset_ == Charset::Utf8) {
      utf8Char_ += byte;
      const auto lead = static_cast<unsigned char>(utf8Char_[0]);
      // 0xC3 starts a character of 2 bytes, 0xE2 one of 3; until it is whole nothing is written.
      const std::size_t length = lead < 0xc0 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
      if (utf8Char_.size() < length) continue;
    } else {
      utf8Char_.assign(1, byte);
    }
    // Read before the write, because libvterm reports column 80 both after filling column 79 and
    // after filling column 80.
    const bool lastColumn = cursorCol() == cols_;
    write(utf8Char_);
    utf8Char_.clear();
    if (lastColumn) write("\r\n");
  }
}

void VtermScreen::write(std::string_view bytes) {
  std::string utf8;
  if (charset_ == Charset::Utf8) {
    utf8 = bytes;
  } else {
    std::string in(bytes);
    // A CP437 character takes at most 3 bytes in UTF-8, so 4 for each is room enough; the unused
    // rest is cut off below.
    utf8.resize(in.size() * 4 + 4);
    char* src = in.data();
    size_t srcLeft = in.size();
    char* dst = utf8.data();
    size_t dstLeft = utf8.size();
    if (iconv(static_cast<iconv_t>(iconv_), &src, &srcLeft, &dst, &dstLeft) ==
        static_cast<size_t>(-1)) {
      throw std::runtime_error("CP437 conversion failed");
    }
    utf8.resize(utf8.size() - dstLeft);
  }
  if (!utf8.empty()) vterm_input_write(vt_, utf8.data(), utf8.size());
}

char32_t VtermScreen::glyph(int row, int col) const {
  VTermScreenCell cell{};
  if (!vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell)) return U' ';
  return cell.chars[0] == 0 ? U' ' : cell.chars[0];
}

std::uint8_t VtermScreen::attr(int row, int col) const {
  VTermScreenCell cell{};
  if (!vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell)) return 0x07;
  int fg = colourOf(cell.fg, true, cell.attrs.bold);
  int bg = colourOf(cell.bg, false, false);
  // Reversing the default 7 on 0 gives 0x70; a bright 15 gives the same, as & 7 drops the bright
  // bit.
  if (cell.attrs.reverse) {
    int swapped = fg;
    fg = bg;
    bg = swapped & 7;
  }
  return static_cast<std::uint8_t>((cell.attrs.blink ? 0x80 : 0) | (bg << 4) | fg);
}

std::string VtermScreen::text(int row, int col, int count) const {
  // A negative count means the rest of the row: from column 78 of 80, 3 cells.
  if (count < 0) count = cols_ - col + 1;
  std::string out;
  for (int c = col; c < col + count && c <= cols_; ++c) platform::appendUtf8(out, glyph(row, c));
  return out;
}

int VtermScreen::cursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int VtermScreen::cursorCol() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

}  // namespace qz::test
