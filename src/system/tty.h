// Whether a standard stream is a terminal: the nightly run and the utility colour their screens
// only then, and write plain lines to a pipe or a log file.
#pragma once

namespace qz::platform {

bool isTerminal(int fd);

}  // namespace qz::platform
