// The sysop's command interpreter, run interactively on the local console's terminal.
#pragma once

#include <string>

namespace qz::platform {

class Shell {
 public:
  virtual ~Shell() = default;
  // Runs the interpreter with `terminalFd` as its standard input, output and error, and returns
  // when the sysop leaves it. False when it could not be started.
  virtual bool run(int terminalFd) = 0;
};

// $SHELL (else /bin/sh), started directly: no command line is built from anything.
class SystemShell final : public Shell {
 public:
  bool run(int terminalFd) override;
};

// $SHELL when it is set and not empty, else /bin/sh.
std::string shellPath();

}  // namespace qz::platform
