#include "door/input_editor.h"

#include "platform/console.h"
#include "screen/display.h"
#include "screen/screen_io.h"
#include "screen/screen_state.h"

namespace qz {

namespace {

constexpr i16 kLastCol = 80;

// The tracked cursor one cell back: to column 80 of the row above from column 1, nowhere from
// row 1, column 1.
void trackedCursorBack() {
  if (Screen.CurCol > 1) {
    --Screen.CurCol;
  } else if (Screen.CurRow > 1) {
    --Screen.CurRow;
    Screen.CurCol = kLastCol;
  }
}

}  // namespace

std::size_t InputEditor::length() const {
  return settled_.size() + wrappedLength_ + Screen.InputLine.size();
}

std::string InputEditor::joined() const {
  std::string all = settled_;
  for (const std::string& row : wrapped_) all += row;
  return all + Screen.InputLine;
}

void InputEditor::type(char c) {
  if (echo_) Display(std::string(1, c), {.fg = echoFg_, .bg = echoBg_});
  Screen.RawText = 0;
  Screen.InputLine += c;
  if (echo_ && Screen.CurCol >= kLastCol) wrap();
}

void InputEditor::wrap() {
  const std::size_t blank = Screen.InputLine.rfind(' ');
  if (blank == std::string::npos) return;  // one long word: it stays in column 80
  const std::size_t k = blank + 1;
  const std::string tail = Screen.InputLine.substr(k);
  if (wrapped_.size() == kMaxWrapped) {
    settled_ += wrapped_.front();
    wrappedLength_ -= wrapped_.front().size();
    wrapped_.erase(wrapped_.begin());
  }
  wrapped_.push_back(Screen.InputLine.substr(0, k));
  wrappedLength_ += k;
  Screen.CurCol = static_cast<i16>(Screen.CurCol + static_cast<int>(k) -
                                   static_cast<int>(Screen.InputLine.size()));
  Screen.RawText = 1;
  Display(
      std::string(tail.size(), ' '),
      {.fg = echoFg_, .bg = echoBg_, .row = Screen.CurRow, .col = Screen.CurCol, .newline = true});
  Screen.RawText = 1;
  Display(tail, {.fg = echoFg_, .bg = echoBg_, .row = Screen.CurRow, .col = Screen.CurCol});
  Screen.InputLine = tail;
}

void InputEditor::backspace() {
  if (!Screen.InputLine.empty()) {
    if (localDisplayOn()) localConsole()->eraseLeft();
    sendToCaller("\b \b");
    Screen.InputLine.pop_back();
    trackedCursorBack();
    if (localDisplayOn()) {
      localConsole()->moveCursor(Screen.CurRow, Screen.CurCol);
      localConsole()->showCursor(true);
    }
  }
  if (Screen.InputLine.empty() && !wrapped_.empty()) {
    const bool firstRow = settled_.empty() && wrapped_.size() == 1;
    Screen.InputLine = wrapped_.back();
    wrapped_.pop_back();
    wrappedLength_ -= Screen.InputLine.size();
    --Screen.CurRow;
    const int col = firstRow ? startCol_ + static_cast<int>(Screen.InputLine.size())
                             : static_cast<int>(Screen.InputLine.size()) + 1;
    Screen.CurCol = static_cast<i16>(col);
    Display("", {.fg = 15, .row = Screen.CurRow, .col = Screen.CurCol});
  }
}

}  // namespace qz
