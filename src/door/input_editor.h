// The editing of one GetInput line: characters appended and echoed, Backspace (also back over a
// wrapped row), and word wrap at column 80. It owns the row being typed and the rows wrapped off
// it, and paints its echo through a Painter, so it touches no screen itself.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "caller/caller_record.h"
#include "screen/paint.h"

namespace qz {

class InputEditor {
 public:
  // The most earlier rows Backspace can return to. Older rows stay in the result but can no
  // longer be edited, so a long chat line never overflows the store nor loses text.
  static constexpr std::size_t kMaxWrapped = 20;

  InputEditor(i16 startCol, Color echoFg, Color echoBg, bool echo)
      : startCol_(startCol), echoFg_(echoFg), echoBg_(echoBg), echo_(echo) {}

  // Characters in the input: the wrapped rows and the row being typed.
  std::size_t length() const;
  // Appends an accepted character (echoed when echo is on) and wraps at column 80.
  void type(char c, Painter& painter);
  void backspace(Painter& painter);
  // The whole input: the wrapped rows followed by the row being typed.
  std::string joined() const;
  std::size_t wrappedRows() const { return wrapped_.size(); }
  // The row being typed; the one put in its place goes on from there.
  const std::string& line() const { return line_; }
  void setLine(std::string line) { line_ = std::move(line); }

 private:
  void wrap(Painter& painter);

  i16 startCol_;
  Color echoFg_;
  Color echoBg_;
  bool echo_;
  std::string line_;
  std::string settled_;  // rows pushed out of the store, oldest first
  std::vector<std::string> wrapped_;
  std::size_t wrappedLength_ = 0;
};

}  // namespace qz
