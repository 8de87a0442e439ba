// The sysop's command interpreter, run interactively on the local console's terminal.
#pragma once

#include <poll.h>
#include <functional>
#include <string>
#include <vector>

namespace qz::platform {

// What the door still attends to while the interpreter runs (its watchers asking for its
// status): the descriptors to wake on, and what to do when one of them is ready.
struct ShellWait {
  std::function<void(std::vector<pollfd>&)> fds;
  std::function<void()> serve;
};

class Shell {
 public:
  virtual ~Shell() = default;
  // Runs the interpreter with `terminalFd` as its standard input, output and error, and returns
  // when the sysop leaves it, serving `wait` meanwhile. False when it could not be started.
  virtual bool run(int terminalFd, const ShellWait& wait) = 0;
};

// $SHELL (else /bin/sh), started directly: no command line is built from anything.
class SystemShell final : public Shell {
 public:
  bool run(int terminalFd, const ShellWait& wait) override;
};

// $SHELL when it is set and not empty, else /bin/sh.
std::string shellPath();

}  // namespace qz::platform
