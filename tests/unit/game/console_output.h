// Everything a PlainConsole wrote while `use` ran, with `typed` as its input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

#include "game/plain_console.h"

namespace qz::game::test {

// What `use` throws comes through, the stream closed.
inline std::string consoleOutput(bool terminal, bool echoed, const std::string& typed,
                                 const std::function<void(PlainConsole&)>& use) {
  char* bytes = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&bytes, &size);
  std::istringstream in(typed);
  auto closed = [&] {
    std::fclose(out);
    std::string text(bytes, size);
    std::free(bytes);
    return text;
  };
  try {
    PlainConsole console(out, terminal, in, echoed);
    use(console);
  } catch (...) {
    closed();
    throw;
  }
  return closed();
}

}  // namespace qz::game::test
