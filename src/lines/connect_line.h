// The caller over a TCP connection the door opens itself: hosts that bridge their callers to a
// door through a port they listen on (CONNECT=<port> or CONNECT=<address>:<port>). The
// connection stays up across a close and reopen of the line; it ends with the line's object.
#pragma once

#include <string>
#include <string_view>

#include "lines/stream_line.h"
#include "system/unique_fd.h"

namespace qz::platform {

// `text` as host and port: "5000" (the loopback addresses), "127.0.0.1:5000", "[::1]:5000",
// "localhost:5000". False, with `why` set, when it names no port.
bool parseConnectAddress(std::string_view text, std::string& host, std::string& port,
                         std::string& why);

class ConnectLine final : public StreamLine {
 public:
  explicit ConnectLine(std::string address) : address_(std::move(address)) {}
  ~ConnectLine() override;

  std::string name() const override { return "CONNECT=" + address_; }

 private:
  bool openDescriptors(int& inFd, int& outFd) override;
  void closeDescriptors(int, int) override {}
  bool closeLeavesCallerSide(int, int) const override { return true; }
  bool connectOnce();

  std::string address_;
  UniqueFd fd_;
};

}  // namespace qz::platform
