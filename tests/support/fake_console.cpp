/*
 * Scripted keys come out one per read in the order pressed, and emitted bytes gather until taken.
 */
#include "support/fake_console.h"

namespace qz::test {

std::string FakeConsole::takeOutput() {
  std::string out;
  out.swap(output_);
  return out;
}

std::string FakeConsole::text(int row, int col, int count) const {
  std::string out;
  // A count running past the last column is cut there.
  for (int c = col; c < col + count && c <= platform::kConsoleCols; ++c) {
    out += static_cast<char>(cell(row, c) & 0xFF);
  }
  return out;
}

std::string FakeConsole::readKey() {
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

}  // namespace qz::test
