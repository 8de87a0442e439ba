/*
 * Uses one already open socket for both directions, refusing any other descriptor.
 */
#include "platform/socket_line.h"

namespace qz::platform {

bool SocketLine::openDescriptors(int& inFd, int& outFd) {
  if (!isSocketDescriptor(fd_)) return false;
  inFd = fd_;
  outFd = fd_;
  return true;
}

}  // namespace qz::platform
