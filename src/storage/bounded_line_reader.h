// DOS text read line by line in a buffer of fixed size, whatever the file holds: a line ends at
// LF, CR LF or a lone CR; a line longer than the bound is given in pieces rather than held
// whole; the text ends at its first Ctrl-Z, and what follows it is still given, line by line,
// marked as coming after it (so that it can be set aside rather than lost).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "system/unique_fd.h"

namespace qz::platform {

struct TextLine {
  std::string_view text;    // without its line end; holds until the next call
  bool afterCtrlZ = false;  // after the Ctrl-Z that ends the text
  bool longLine = false;    // longer than the bound: this is its first piece, nextPiece() the rest
};

class BoundedLineReader {
 public:
  // A missing file reads as an empty one; any other failure throws RuntimeError naming it.
  BoundedLineReader(const std::string& name, std::size_t longest);
  BoundedLineReader(const BoundedLineReader&) = delete;
  BoundedLineReader& operator=(const BoundedLineReader&) = delete;

  // The next line; false at the end of the file. The rest of a long line not read by
  // nextPiece() is passed over.
  bool next(TextLine& line) {
    if (nextShort(line.text)) {
      line.afterCtrlZ = afterCtrlZ_;
      line.longLine = false;
      return true;
    }
    return nextAfterFill(line);
  }
  // The next line when it is whole in the buffer and no longer than the bound (what a long file
  // is made of), without more to tell; else false, and next() has it. Inline, and out of memory:
  // a line's view stored and loaded again is a stall on every line.
  bool nextShort(std::string_view& text) {
    if (inLongLine_ || pos_ == end_) return false;
    const End end = findEnd();
    if (end.kind != End::Found || end.ctrlZ || end.content - pos_ > longest_) return false;
    ++lineNumber_;
    text = std::string_view(buffer_.data() + pos_, end.content - pos_);
    pos_ = end.next;
    return true;
  }
  bool afterCtrlZ() const { return afterCtrlZ_; }
  // The next piece of the long line last given; false once it has ended.
  bool nextPiece(std::string_view& piece);

  std::int64_t lineNumber() const { return lineNumber_; }  // of the line last given, from 1
  std::int64_t ctrlZLine() const { return ctrlZLine_; }    // the line ended by the Ctrl-Z, or 0

 private:
  // Where the line starting at pos_ ends within the buffer.
  struct End {
    enum { Found, Undecided, None } kind = None;  // Undecided: a CR is the buffer's last byte
    std::size_t content = 0;                      // its text ends here
    std::size_t next = 0;                         // the next line starts here
    bool ctrlZ = false;                           // ended by the Ctrl-Z
  };
  // The first CR or LF from p on, or `end`: sixteen bytes are tested at a time.
  static const char* firstLineEnd(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; end - p >= 16; p += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const int hits =
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
      if (hits != 0) return p + std::countr_zero(static_cast<unsigned>(hits));
    }
#endif
    while (p != end && *p != '\n' && *p != '\r') ++p;
    return p;
  }
  End findEnd() const {
    const char* b = buffer_.data();
    const std::size_t stop = !afterCtrlZ_ && ctrlZAt_ != kNoCtrlZ ? ctrlZAt_ : end_;
    const auto at = static_cast<std::size_t>(firstLineEnd(b + pos_, b + stop) - b);
    if (at != stop) {
      if (b[at] == '\n') return {End::Found, at, at + 1, false};
      if (at + 1 < end_) return {End::Found, at, at + (b[at + 1] == '\n' ? 2 : 1), false};
      return {eof_ ? End::Found : End::Undecided, at, at + 1, false};  // a CR LF may be split
    }
    if (stop != end_) return {End::Found, stop, stop + 1, true};
    return {End::None, end_, end_, false};
  }
  bool nextAfterFill(TextLine& line);
  void take(const End& end);
  bool fill();

  static constexpr std::size_t kNoCtrlZ = std::string_view::npos;

  std::string name_;
  std::size_t longest_;
  UniqueFd fd_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  std::size_t ctrlZAt_ = kNoCtrlZ;  // in the buffer, until it is passed
  bool afterCtrlZ_ = false;
  bool inLongLine_ = false;
  std::int64_t lineNumber_ = 0;
  std::int64_t ctrlZLine_ = 0;
};

}  // namespace qz::platform
