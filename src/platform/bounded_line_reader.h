// DOS text read line by line in a buffer of fixed size, whatever the file holds: a line ends at
// LF, CR LF or a lone CR; a line longer than the bound is given in pieces rather than held
// whole; the text ends at its first Ctrl-Z, and what follows it is still given, line by line,
// marked as coming after it (so that it can be set aside rather than lost).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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
  ~BoundedLineReader();
  BoundedLineReader(const BoundedLineReader&) = delete;
  BoundedLineReader& operator=(const BoundedLineReader&) = delete;

  // The next line; false at the end of the file. The rest of a long line not read by
  // nextPiece() is passed over.
  bool next(TextLine& line);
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
  End findEnd() const;
  void take(const End& end);
  bool fill();

  std::string name_;
  std::size_t longest_;
  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  std::size_t ctrlZAt_ = std::string_view::npos;  // in the buffer, until it is passed
  bool afterCtrlZ_ = false;
  bool inLongLine_ = false;
  std::int64_t lineNumber_ = 0;
  std::int64_t ctrlZLine_ = 0;
};

}  // namespace qz::platform
