// Standard input, output and error as the program found them. A host may start the program with
// some of them closed; the next file opened would then take that number and be read as the
// caller or written over with output. So the first thing the program does is to put /dev/null on
// every one that is closed, and remember which they were.
#pragma once

namespace qz::platform {

// Puts /dev/null on each of descriptors 0, 1 and 2 that is closed. Called once, before anything
// else is opened.
void fillClosedStandardDescriptors();

// Whether descriptor `fd` (0, 1 or 2) was closed when the program started.
bool closedAtStart(int fd);

}  // namespace qz::platform
