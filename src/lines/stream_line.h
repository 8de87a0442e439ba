// What the standard-I/O, socket and serial lines share: a caller on file descriptors. Reads
// never block, a send writes everything or marks the carrier lost, and input passes the telnet
// filter. The kinds differ only in how they open and close their descriptors and whether a modem
// line reports the carrier.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "lines/telnet_filter.h"
#include "system/caller_line.h"

struct termios;

namespace qz::platform {

class StreamLine : public CallerLine {
 public:
  StreamLine() = default;
  StreamLine(const StreamLine&) = delete;
  StreamLine& operator=(const StreamLine&) = delete;

  bool open() final;
  void close() final;
  bool isOpen() const final { return inFd_ >= 0; }
  void send(std::string_view bytes) final;
  int readByte() final;
  bool inputPending() const final { return isOpen() && taken_ < received_.size(); }
  bool carrierLost() final;
  int pollFd() const final { return inFd_; }
  int closedWatchFd() const final { return closedWatchFd_; }
  int driverAnswer() const final { return answer_; }
  std::string openFailure() const final { return failure_; }

  // A send gives up, and the carrier counts as lost, when the peer takes nothing for this long.
  void setSendTimeout(std::chrono::milliseconds timeout) { sendTimeout_ = timeout; }

 protected:
  // The descriptors to use (the same one twice on a socket or a serial device); false when the
  // line is not there.
  virtual bool openDescriptors(int& inFd, int& outFd) = 0;
  virtual void closeDescriptors(int inFd, int outFd) = 0;
  // Whether closing leaves the descriptors as the caller and the host see them.
  virtual bool closeLeavesCallerSide(int /*inFd*/, int /*outFd*/) const { return false; }
  // What a modem line says about the carrier; descriptors without modem lines say nothing.
  virtual bool modemCarrierLost() { return false; }
  // openDescriptors tells why it failed: a reason, or an errno's text. Both return false.
  bool noteOpenFailure(std::string reason);
  bool noteOpenFailure(int error);

 private:
  void readAvailable();
  void probeHangup();
  bool waitWritable(std::chrono::steady_clock::time_point deadline) const;

  int inFd_ = -1;
  int outFd_ = -1;
  int closedWatchFd_ = -1;
  bool inIsSocket_ = false;
  bool outIsSocket_ = false;
  bool gone_ = false;
  int answer_ = 0;
  std::string failure_;
  std::string received_;  // filtered bytes not yet taken
  std::size_t taken_ = 0;
  TelnetFilter telnet_;  // kept across a close and reopen: the peer is the same
  std::chrono::milliseconds sendTimeout_{60000};
};

bool isSocketDescriptor(int fd);

}  // namespace qz::platform
