// The caller's lines the door can choose from at start-up.
#pragma once

#include <memory>

#include "lines/connect_line.h"
#include "lines/serial_line.h"
#include "lines/socket_line.h"
#include "lines/stdio_line.h"
#include "system/caller_line.h"

namespace qz::platform {

// Standard input/output: FD on the command line, or DOOR.SYS "COM0:STDIO".
inline std::unique_ptr<CallerLine> makeStdioLine() {
  return std::make_unique<StdioLine>();
}

// The host's socket on descriptor `fd`: DOOR.SYS "COM0:SOCKET<n>".
inline std::unique_ptr<CallerLine> makeSocketLine(int fd) {
  return std::make_unique<SocketLine>(fd);
}

// A connection to the host's listening port: CONNECT=<port> or CONNECT=<address>:<port>.
inline std::unique_ptr<CallerLine> makeConnectLine(const std::string& address) {
  return std::make_unique<ConnectLine>(address);
}

// The serial device of port `comPort`, or the host's open descriptor `inheritedFd`.
inline std::unique_ptr<CallerLine> makeSerialLine(int comPort, int inheritedFd = -1) {
  return std::make_unique<SerialLine>(comPort, inheritedFd);
}

}  // namespace qz::platform
