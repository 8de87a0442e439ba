// Everything a PlainConsole wrote while `use` ran, with `typed` as its input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

#include "game/plain_console.h"

namespace qz::game::test {

inline std::string consoleOutput(bool terminal, bool echoed, const std::string& typed,
                                 const std::function<void(PlainConsole&)>& use) {
  char* bytes = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&bytes, &size);
  std::istringstream in(typed);
  {
    PlainConsole console(out, terminal, in, echoed);
    use(console);
  }
  std::fclose(out);
  std::string text(bytes, size);
  std::free(bytes);
  return text;
}

}  // namespace qz::game::test
