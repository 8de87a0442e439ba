// The caller on standard input/output (FD on the command line, or DOOR.SYS "COM0:STDIO"): a pty
// or a socket the host set up. A terminal is switched to raw mode while the line is open.
// Closing never closes the descriptors, so the line can be reopened.
#pragma once

#include "lines/stream_line.h"

namespace qz::platform {

class StdioLine final : public StreamLine {
 public:
  explicit StdioLine(int inFd = 0, int outFd = 1) : in_(inFd), out_(outFd) {}
  ~StdioLine() override { close(); }

  std::string name() const override { return "standard input/output"; }

 private:
  bool openDescriptors(int& inFd, int& outFd) override;
  void closeDescriptors(int inFd, int outFd) override;
  // Only the file flags are given back: a terminal's mode is the caller's to see.
  bool closeLeavesCallerSide(int inFd, int outFd) const override;

  int in_;
  int out_;
};

// Gives the descriptors back as they were found (terminal mode, file flags). Safe to call from a
// signal handler and more than once; also run at exit.
void restoreStdioLine() noexcept;

}  // namespace qz::platform
