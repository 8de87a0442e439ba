/*
 * Keeps the input as settled_, then wrapped_, then line_, the row still open. With echo on, typing
 * up to column 80 moves the last word to a new row, and Backspace reopens the newest wrapped row
 * once line_ is empty. The column arithmetic relies on the Painter's tracked cursor matching the
 * screen.
 */
#include "door/input_editor.h"

namespace qz {

namespace {

constexpr i16 kLastCol = 80;

}  // namespace

std::size_t InputEditor::length() const {
  return settled_.size() + wrappedLength_ + line_.size();
}

std::string InputEditor::joined() const {
  std::string all = settled_;
  for (const std::string& row : wrapped_) all += row;
  return all + line_;
}

void InputEditor::type(char c, Painter& painter) {
  if (echo_) painter.display(std::string(1, c), {.fg = echoFg_, .bg = echoBg_});
  painter.state().rawText = 0;
  line_ += c;
  if (echo_ && painter.state().curCol >= kLastCol) wrap(painter);
}

void InputEditor::wrap(Painter& painter) {
  const std::size_t blank = line_.rfind(' ');
  if (blank == std::string::npos) return;  // one long word: it stays in column 80
  const std::size_t k = blank + 1;
  const std::string tail = line_.substr(k);
  if (wrapped_.size() == kMaxWrapped) {
    settled_ += wrapped_.front();
    wrappedLength_ -= wrapped_.front().size();
    wrapped_.erase(wrapped_.begin());
  }
  wrapped_.push_back(line_.substr(0, k));
  wrappedLength_ += k;
  PaintState& screen = painter.state();
  // Steps back to where the tail began: with 79 characters and the last blank at index 74, k is 75
  // and column 80 becomes 76, so four blanks wipe the tail.
  screen.curCol =
      static_cast<i16>(screen.curCol + static_cast<int>(k) - static_cast<int>(line_.size()));
  screen.rawText = 1;
  // The line break looks at the input line, which is this row, blank and all: no lone CR.
  screen.lastInputLoneCr = false;
  painter.display(
      std::string(tail.size(), ' '),
      {.fg = echoFg_, .bg = echoBg_, .row = screen.curRow, .col = screen.curCol, .newline = true});
  screen.rawText = 1;
  painter.display(tail, {.fg = echoFg_, .bg = echoBg_, .row = screen.curRow, .col = screen.curCol});
  line_ = tail;
}

void InputEditor::backspace(Painter& painter) {
  PaintState& screen = painter.state();
  if (!line_.empty()) {
    painter.eraseLeft();
    line_.pop_back();
  }
  // A row emptied here reopens the one above with its trailing blank, which the next Backspace
  // removes.
  if (line_.empty() && !wrapped_.empty()) {
    const bool firstRow = settled_.empty() && wrapped_.size() == 1;
    line_ = wrapped_.back();
    wrapped_.pop_back();
    wrappedLength_ -= line_.size();
    --screen.curRow;
    // Only the very first row starts at startCol_: from column 10, 66 characters put the cursor at
    // 76.
    const int col =
        firstRow ? startCol_ + static_cast<int>(line_.size()) : static_cast<int>(line_.size()) + 1;
    screen.curCol = static_cast<i16>(col);
    painter.display("", {.fg = 15, .row = screen.curRow, .col = screen.curCol});
  }
}

}  // namespace qz
