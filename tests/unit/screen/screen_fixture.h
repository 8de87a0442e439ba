// The platform the screen tests run on: a fake clock, a caller's line that keeps what it is sent,
// a fake console, and the caller record and screen globals of a remote ANSI colour caller.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "caller/caller_record.h"
#include "platform/caller_line.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "screen/screen_state.h"
#include "support/fake_console.h"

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
    platform::install({&clock, &line, &console, nullptr});
    Caller = CallerRecord{};
    Caller.screenDisplay = -1;
    Caller.ansiTerminal = -1;
    Caller.colorGraphics = -1;
    Screen.CurRow = 1;
    Screen.CurCol = 1;
    Screen.RawText = 0;
    Screen.HelpShown = 0;
    Screen.MinutesInDoor = 0;
    Screen.InputLine.clear();
  }
  ~ScreenTest() override { platform::install({}); }

  platform::FakeClock clock{{2026, 12, 20, 12, 0, 0}};
  RecordingLine line;
  FakeConsole console;
};

}  // namespace qz::test
