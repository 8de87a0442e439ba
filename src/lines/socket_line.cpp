/*
 * Hands the host's descriptor over for both directions, once it proves to be open and a socket.
 */
#include "lines/socket_line.h"

#include <fcntl.h>

namespace qz::platform {

bool SocketLine::openDescriptors(int& inFd, int& outFd) {
  if (fd_ < 0 || ::fcntl(fd_, F_GETFD) == -1) return noteOpenFailure("not open");
  if (!isSocketDescriptor(fd_)) return noteOpenFailure("not a socket");
  inFd = fd_;
  outFd = fd_;
  return true;
}

}  // namespace qz::platform
