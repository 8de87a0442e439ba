// Running qzlotto with a pty as its terminal, and the screen those bytes draw, rendered by
// libvterm rather than read back from the program's own idea of its output.
#pragma once

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <string>
#include <string_view>

#include "support/sanitizer_report.h"

namespace qz::test {

// Everything the program wrote to its terminal; `typed` is typed before it starts. The run must
// end with status 0.
inline std::string runOnTerminal(const std::string& mode, const std::string& typed) {
  int master = -1;
  winsize size{25, 80, 0, 0};
  pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    ::putenv(const_cast<char*>("QZLOTTO_SEED=2"));
    ::putenv(const_cast<char*>("QZLOTTO_CLOCK=2026-12-21 02:30:00 frozen"));
    ::execl(QZ_BINARY, QZ_BINARY, mode.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (!typed.empty() && ::write(master, typed.data(), typed.size()) < 0) return {};
  std::string bytes;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the program has closed its side
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(master);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Standard error is the terminal too: a report there, or a run that ended by it, fails.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << mode << ": " << status;
  EXPECT_TRUE(noSanitizerReport(bytes)) << mode;
  return bytes;
}

// An 80 x 25 screen after the given bytes; rows and columns count from 1.
class RenderedScreen {
 public:
  explicit RenderedScreen(std::string_view bytes) : vt_(vterm_new(25, 80)) {
    vterm_set_utf8(vt_, 0);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
    vterm_input_write(vt_, bytes.data(), bytes.size());
  }
  ~RenderedScreen() { vterm_free(vt_); }
  RenderedScreen(const RenderedScreen&) = delete;
  RenderedScreen& operator=(const RenderedScreen&) = delete;

  VTermScreenCell cell(int row, int col) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    return cell;
  }

  std::string text(int row, int col, int length) const {
    std::string text;
    for (int c = col; c < col + length; ++c) {
      uint32_t ch = cell(row, c).chars[0];
      text += ch == 0 ? ' ' : static_cast<char>(ch);
    }
    return text;
  }

  // The PC colour a cell shows: the ANSI index, plus 8 when bold.
  int foreground(int row, int col) const {
    VTermScreenCell c = cell(row, col);
    return VTERM_COLOR_IS_INDEXED(&c.fg) ? c.fg.indexed.idx + (c.attrs.bold ? 8 : 0) : -1;
  }
  int background(int row, int col) const {
    VTermScreenCell c = cell(row, col);
    return VTERM_COLOR_IS_INDEXED(&c.bg) ? c.bg.indexed.idx : -1;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

}  // namespace qz::test
