// Everything the program needs from the machine, in one place: the real program fills it with
// the Linux implementations, a test with fakes. Whoever holds the Machine owns all of it.
#pragma once

#include <memory>
#include <string>

#include "system/caller_line.h"
#include "system/clock.h"
#include "system/shell.h"
#include "terminal/console.h"

namespace qz::platform {

struct Machine {
  Machine();
  Machine(std::unique_ptr<Clock> clock, std::unique_ptr<CallerLine> line,
          std::unique_ptr<Console> console, std::unique_ptr<Shell> shell);
  Machine(Machine&&) noexcept;
  Machine& operator=(Machine&&) noexcept;
  ~Machine();

  std::unique_ptr<Clock> clock;      // never null: the system clock unless given
  std::unique_ptr<CallerLine> line;  // never null: NoLine for a local visit, before start-up
  std::unique_ptr<Console> console;  // null: none; one without a terminal keeps its shadow screen
  std::unique_ptr<Shell> shell;      // null: none
  // The kernel's release text ("6.1.0-18-amd64"); empty: uname's. Tests give an old one.
  std::string (*kernelRelease)() = nullptr;
};

}  // namespace qz::platform
