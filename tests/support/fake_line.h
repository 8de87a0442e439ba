// A scripted caller's line for in-process door tests: the caller's bytes arrive at the times the
// test gives (on the fake clock), the carrier can drop at a given time, and everything the door
// sends is kept.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "system/caller_line.h"
#include "system/clock.h"

namespace qz::test {

class FakeLine final : public platform::CallerLine {
 public:
  explicit FakeLine(platform::Clock& clock) : clock_(clock) {}

  // The caller types `bytes`, available once the clock has moved `afterMillis` past now.
  void type(std::string_view bytes, std::int64_t afterMillis = 0);
  // The carrier drops once the clock has moved `afterMillis` past now.
  void dropCarrier(std::int64_t afterMillis = 0);
  // What open() reports from now on (a line that cannot be opened stays closed).
  void setOpenable(bool openable) { openable_ = openable; }
  void setDriverAnswer(int answer) { answer_ = answer; }

  // Everything sent since the last take.
  std::string takeSent();
  const std::string& sent() const { return sent_; }
  int opens() const { return opens_; }
  int closes() const { return closes_; }
  // When each close happened (the clock's monotonic milliseconds).
  const std::vector<std::int64_t>& closeTimes() const { return closeTimes_; }
  // The caller's bytes not read yet.
  std::size_t unread() const { return input_.size(); }
  // Whether what the door sends is kept (a long scripted visit may not want megabytes of it).
  void keepSent(bool keep) { keepSent_ = keep; }
  // How far apart, in bytes of stack, the deepest and the shallowest reads of the caller's line
  // were: a visit whose loops recurse reads deeper and deeper.
  std::uintptr_t readStackSpread() const { return highestRead_ - lowestRead_; }

  bool open() override;
  void close() override;
  bool isOpen() const override { return open_; }
  void send(std::string_view bytes) override;
  int readByte() override;
  bool carrierLost() override;
  int pollFd() const override { return -1; }
  int driverAnswer() const override { return open_ ? answer_ : 0; }

 private:
  struct Arrival {
    std::int64_t atMillis;
    unsigned char byte;
  };

  platform::Clock& clock_;
  std::deque<Arrival> input_;
  std::int64_t dropAtMillis_ = -1;
  bool openable_ = true;
  bool open_ = false;
  int answer_ = 6484;
  int opens_ = 0;
  int closes_ = 0;
  std::vector<std::int64_t> closeTimes_;
  std::string sent_;
  bool keepSent_ = true;
  std::uintptr_t lowestRead_ = 0;
  std::uintptr_t highestRead_ = 0;
};

}  // namespace qz::test
