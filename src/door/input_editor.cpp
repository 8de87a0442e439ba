#include "door/input_editor.h"

#include "door/visit.h"
#include "platform/console.h"
#include "screen/display.h"
#include "screen/screen_io.h"
#include "screen/screen_state.h"

namespace qz {

namespace {

constexpr i16 kLastCol = 80;

// The tracked cursor one cell back: to column 80 of the row above from column 1, nowhere from
// row 1, column 1.
void trackedCursorBack(Visit& v) {
  if (v.screen.CurCol > 1) {
    --v.screen.CurCol;
  } else if (v.screen.CurRow > 1) {
    --v.screen.CurRow;
    v.screen.CurCol = kLastCol;
  }
}

}  // namespace

std::size_t InputEditor::length() const {
  return settled_.size() + wrappedLength_ + line_.size();
}

std::string InputEditor::joined() const {
  std::string all = settled_;
  for (const std::string& row : wrapped_) all += row;
  return all + line_;
}

void InputEditor::type(char c) {
  if (echo_) Display(v_, std::string(1, c), {.fg = echoFg_, .bg = echoBg_});
  v_.screen.RawText = 0;
  line_ += c;
  if (echo_ && v_.screen.CurCol >= kLastCol) wrap();
}

void InputEditor::wrap() {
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
  v_.screen.CurCol =
      static_cast<i16>(v_.screen.CurCol + static_cast<int>(k) - static_cast<int>(line_.size()));
  v_.screen.RawText = 1;
  Display(v_, std::string(tail.size(), ' '),
          {.fg = echoFg_,
           .bg = echoBg_,
           .row = v_.screen.CurRow,
           .col = v_.screen.CurCol,
           .newline = true});
  v_.screen.RawText = 1;
  Display(v_, tail,
          {.fg = echoFg_, .bg = echoBg_, .row = v_.screen.CurRow, .col = v_.screen.CurCol});
  line_ = tail;
}

void InputEditor::backspace() {
  if (!line_.empty()) {
    if (localDisplayOn(v_)) localConsole(v_)->eraseLeft();
    sendToCaller(v_, "\b \b");
    line_.pop_back();
    trackedCursorBack(v_);
    if (localDisplayOn(v_)) {
      localConsole(v_)->moveCursor(v_.screen.CurRow, v_.screen.CurCol);
      localConsole(v_)->showCursor(true);
    }
  }
  if (line_.empty() && !wrapped_.empty()) {
    const bool firstRow = settled_.empty() && wrapped_.size() == 1;
    line_ = wrapped_.back();
    wrapped_.pop_back();
    wrappedLength_ -= line_.size();
    --v_.screen.CurRow;
    const int col =
        firstRow ? startCol_ + static_cast<int>(line_.size()) : static_cast<int>(line_.size()) + 1;
    v_.screen.CurCol = static_cast<i16>(col);
    Display(v_, "", {.fg = 15, .row = v_.screen.CurRow, .col = v_.screen.CurCol});
  }
}

}  // namespace qz
