/*
 * Decodes the caller's input byte by byte with a state machine. The state outlives each call, so a
 * sequence cut off at the end of one chunk resumes in the next. The first real command seen also
 * turns on the doubling of 255 in output().
 */
#include "lines/telnet_filter.h"

namespace qz::platform {

namespace {

constexpr unsigned char kIac = 255;
constexpr unsigned char kDont = 254;
constexpr unsigned char kWill = 251;
constexpr unsigned char kSb = 250;
constexpr unsigned char kSe = 240;
constexpr unsigned char kCr = 13;
constexpr unsigned char kLf = 10;

}  // namespace

void TelnetFilter::input(std::string_view in, std::string& out) {
  for (char c : in) {
    const auto b = static_cast<unsigned char>(c);
    switch (state_) {
      case State::AfterCr:
        // Reset first, because dataByte may set the state again: CR CR LF gives two CRs, with only
        // the LF dropped.
        state_ = State::Data;
        if (b == 0 || b == kLf) break;
        dataByte(b, out);
        break;
      case State::Data:
        dataByte(b, out);
        break;
      case State::Command:
        commandByte(b, out);
        break;
      case State::Option:
        state_ = State::Data;
        break;
      case State::Sub:
        if (b == kIac) state_ = State::SubCommand;
        break;
      case State::SubCommand:
        // IAC IAC is an escaped 255 inside the sub-negotiation and does not end it; only IAC SE
        // does.
        state_ = b == kSe ? State::Data : State::Sub;
        break;
    }
  }
}

void TelnetFilter::dataByte(unsigned char b, std::string& out) {
  if (b == kIac) {
    state_ = State::Command;
    return;
  }
  out.push_back(static_cast<char>(b));
  if (b == kCr) state_ = State::AfterCr;
}

void TelnetFilter::commandByte(unsigned char b, std::string& out) {
  if (b == kIac) {
    out.push_back(static_cast<char>(kIac));
    state_ = State::Data;
    return;
  }
  // Set only past the IAC IAC check, since an escaped 255 is data and not a command.
  peerSpeaksTelnet_ = true;
  if (b >= kWill && b <= kDont) {
    state_ = State::Option;
  } else if (b == kSb) {
    state_ = State::Sub;
  } else {
    state_ = State::Data;  // a two-byte command (NOP, GA, AYT, ...) carries nothing for us
  }
}

std::string TelnetFilter::output(std::string_view data) const {
  std::string out;
  out.reserve(data.size());
  for (char c : data) {
    out.push_back(c);
    if (peerSpeaksTelnet_ && static_cast<unsigned char>(c) == kIac) out.push_back(c);
  }
  return out;
}

}  // namespace qz::platform
