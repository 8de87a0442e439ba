// The machine the screen tests run on: a fake clock, a caller's line that keeps what it is sent,
// a fake console, and a fresh screen visit of a remote ANSI colour caller.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "caller/caller_record.h"
#include "screen/screen_state.h"
#include "screen/screen_visit.h"
#include "support/fake_console.h"
#include "system/caller_line.h"
#include "system/clock.h"
#include "terminal/platform.h"

namespace qz::test {

class RecordingLine final : public platform::CallerLine {
 public:
  bool open() override { return true; }
  void close() override {}
  bool isOpen() const override { return true; }
  void send(std::string_view bytes) override { sent += bytes; }
  int readByte() override { return -1; }
  bool carrierLost() override { return false; }
  int pollFd() const override { return -1; }
  int driverAnswer() const override { return 6484; }

  std::string take() {
    std::string out;
    out.swap(sent);
    return out;
  }
  std::string sent;
};

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() {
    v.caller.screenDisplay = true;
    v.caller.ansiTerminal = true;
    v.caller.colorGraphics = true;
  }

  ScreenVisit v{platform::Machine(
      std::make_unique<platform::FakeClock>(platform::LocalTime{2026, 12, 20, 12, 0, 0}),
      std::make_unique<RecordingLine>(), std::make_unique<FakeConsole>(), nullptr)};
  platform::FakeClock& clock = static_cast<platform::FakeClock&>(*v.machine.clock);
  RecordingLine& line = static_cast<RecordingLine&>(*v.machine.line);
  FakeConsole& console = static_cast<FakeConsole&>(*v.machine.console);
};

}  // namespace qz::test
