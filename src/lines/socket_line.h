// The caller on a socket the host left open for the door (DOOR.SYS "COM0:SOCKET<n>"). The
// descriptor belongs to the host: closing the line leaves it open, so the line can be reopened.
#pragma once

#include "lines/stream_line.h"

namespace qz::platform {

class SocketLine final : public StreamLine {
 public:
  explicit SocketLine(int fd) : fd_(fd) {}

  std::string name() const override { return "socket descriptor " + std::to_string(fd_); }

 private:
  bool openDescriptors(int& inFd, int& outFd) override;
  void closeDescriptors(int, int) override {}
  bool closeLeavesCallerSide(int, int) const override { return true; }

  int fd_;
};

}  // namespace qz::platform
