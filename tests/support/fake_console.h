// A local console for in-process tests: the shadow screen without a terminal, keys the test
// scripts, and every byte that would have reached the sysop's terminal.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "terminal/console.h"

namespace qz::test {

class FakeConsole final : public platform::Console {
 public:
  FakeConsole() : Console(true) {}

  // The sysop presses a key: one character, or "\0" and a scan code.
  void press(std::string key) { keys_.push_back(std::move(key)); }
  // Terminal bytes (UTF-8) since the last take.
  std::string takeOutput();
  const std::string& output() const { return output_; }
  int restores() const { return restores_; }
  // A row's characters from `col` on, `count` of them, as CP437 bytes.
  std::string text(int row, int col = 1, int count = 80) const;
  std::uint8_t attr(int row, int col) const { return cell(row, col) >> 8; }

  bool hasTerminal() const override { return false; }
  std::string readKey() override;
  bool waitForKey(int) override { return !keys_.empty(); }
  int keyboardFd() const override { return -1; }
  void suspend() override {}
  void resume() override {}
  void restore() override { ++restores_; }
  void restoreFromSignal() noexcept override {}

 protected:
  void emit(std::string_view bytes) override { output_ += bytes; }

 private:
  std::deque<std::string> keys_;
  std::string output_;
  int restores_ = 0;
};

}  // namespace qz::test
