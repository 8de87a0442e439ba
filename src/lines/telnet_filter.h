// Telnet on the caller's line. Most hosts decode telnet before the door sees the bytes, some do
// not, so input always passes through this filter: commands, option negotiation and
// sub-negotiation are removed, IAC IAC is the data byte 255, and CR NUL or CR LF are a lone CR.
// Output doubles 255 only once the peer has sent a telnet command: a host that decodes telnet
// itself would otherwise see every 255 twice.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qz::platform {

class TelnetFilter {
 public:
  // Appends the caller's data bytes found in `in` to `out`. Sequences may be split anywhere
  // between calls.
  void input(std::string_view in, std::string& out);

  // The bytes to send for `data`.
  std::string output(std::string_view data) const;

  bool peerSpeaksTelnet() const { return peerSpeaksTelnet_; }

 private:
  enum class State : std::uint8_t {
    Data,
    AfterCr,     // a NUL or LF here belongs to the CR
    Command,     // after IAC
    Option,      // after IAC WILL/WONT/DO/DONT: the option byte
    Sub,         // inside IAC SB ... IAC SE
    SubCommand,  // IAC inside a sub-negotiation
  };

  void dataByte(unsigned char b, std::string& out);
  void commandByte(unsigned char b, std::string& out);

  State state_ = State::Data;
  bool peerSpeaksTelnet_ = false;
};

}  // namespace qz::platform
