// Whether a standard stream is a terminal: the nightly run and the utility colour their screens
// only then, and write plain lines to a pipe or a log file. And whose terminal it is: a door
// tells its caller's hang-up from its console's by it.
#pragma once

namespace qz::platform {

bool isTerminal(int fd);

// Whether the process has a controlling terminal at all.
bool hasControllingTerminal();

// Whether `fd` is the controlling terminal of the process's session.
bool isControllingTerminal(int fd);

}  // namespace qz::platform
