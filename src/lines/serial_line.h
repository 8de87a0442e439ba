// The caller on a serial port: raw 8N1 at the speed the host set, RTS/CTS and XON/XOFF
// handshake, DCD as the carrier. DTR is never dropped, so the host keeps the call.
#pragma once

#include <string>

#include "lines/stream_line.h"
#include "system/unique_fd.h"

namespace qz::platform {

// The device of COM port `comPort`: the environment's COM<n> (COM1=/dev/ttyUSB0) when set,
// else /dev/ttyS<n-1>; empty for a port number below 1.
std::string serialDevicePath(int comPort);

// The port's device, or a serial line the host left open on `inheritedFd` (DOOR32.SYS): that one
// is used while it is open and, being the host's, never closed.
class SerialLine final : public StreamLine {
 public:
  explicit SerialLine(int comPort, int inheritedFd = -1)
      : comPort_(comPort), inheritedFd_(inheritedFd) {}
  ~SerialLine() override { close(); }

  std::string name() const override;

 private:
  bool openDescriptors(int& inFd, int& outFd) override;
  void closeDescriptors(int inFd, int outFd) override;
  bool modemCarrierLost() override;
  bool openInherited(int& fd);

  int comPort_;
  int inheritedFd_;
  bool usingInherited_ = false;
  UniqueFd device_;  // the port's device while the line is open on it
};

}  // namespace qz::platform
