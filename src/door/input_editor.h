// The editing of one GetInput line: characters appended and echoed, Backspace (also back over a
// wrapped row), and word wrap at column 80. The row being typed and the rows wrapped off it are
// kept here.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "caller/caller_record.h"
#include "screen/display.h"

namespace qz {

struct Visit;

class InputEditor {
 public:
  // The most earlier rows Backspace can return to. Older rows stay in the result but can no
  // longer be edited, so a long chat line never overflows the store nor loses text.
  static constexpr std::size_t kMaxWrapped = 20;

  InputEditor(Visit& v, i16 startCol, Color echoFg, Color echoBg, bool echo)
      : v_(v), startCol_(startCol), echoFg_(echoFg), echoBg_(echoBg), echo_(echo) {}

  // Characters in the input: the wrapped rows and the row being typed.
  std::size_t length() const;
  // Appends an accepted character (echoed when echo is on) and wraps at column 80.
  void type(char c);
  void backspace();
  // The whole input: the wrapped rows followed by the row being typed.
  std::string joined() const;
  // The row being typed.
  const std::string& line() const { return line_; }
  std::size_t wrappedRows() const { return wrapped_.size(); }

 private:
  void wrap();

  Visit& v_;
  i16 startCol_;
  Color echoFg_;
  Color echoBg_;
  bool echo_;
  std::string settled_;  // rows pushed out of the store, oldest first
  std::vector<std::string> wrapped_;
  std::size_t wrappedLength_ = 0;
  std::string line_;
};

}  // namespace qz
