// The caller's line: the byte stream between the door and the caller's terminal.
#pragma once

#include <string>
#include <string_view>

namespace qz::platform {

// What driverAnswer() gives when the line is there.
inline constexpr int kDriverAnswer = 6484;

class CallerLine {
 public:
  virtual ~CallerLine() = default;

  // Opens the line as start-up does (also to reopen it after close); false when it cannot.
  virtual bool open() = 0;
  // Gives the line back without hanging up (DTR is never dropped).
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  // Sends every byte, or marks the carrier lost. Sending on a closed line does nothing.
  virtual void send(std::string_view bytes) = 0;
  // One received byte without waiting; -1 when nothing is waiting.
  virtual int readByte() = 0;
  // True when received bytes wait inside the line, where a poll() on pollFd() cannot see them.
  virtual bool inputPending() const { return false; }
  // True when the caller is gone (carrier dropped, hang-up, end of file). False on a closed line.
  virtual bool carrierLost() = 0;
  // The descriptor to wait on for input, or -1.
  virtual int pollFd() const = 0;
  // While the line is closed: the descriptor on which the caller's input and hang-up still show,
  // when closing and opening again change nothing the caller or the host can notice (a socket, a
  // pipe); -1 when they do (a terminal's mode, a serial device), and while the line is open.
  virtual int closedWatchFd() const { return -1; }
  // The driver's answer at opening: kDriverAnswer when the line is there.
  virtual int driverAnswer() const = 0;
  // The line as a sysop knows it ("serial port COM1 (/dev/ttyS0)"), and why the last open()
  // failed (empty when it did not), for the one line start-up writes on standard error.
  virtual std::string name() const { return "the caller's line"; }
  virtual std::string openFailure() const { return {}; }
};

// No line at all: a local visit.
class NoLine final : public CallerLine {
 public:
  bool open() override { return false; }
  void close() override {}
  bool isOpen() const override { return false; }
  void send(std::string_view) override {}
  int readByte() override { return -1; }
  bool carrierLost() override { return false; }
  int pollFd() const override { return -1; }
  int driverAnswer() const override { return 0; }
};

}  // namespace qz::platform
