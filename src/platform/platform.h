// Everything the program needs from the machine, in one place: the real program fills it with
// the Linux implementations, a test with fakes.
#pragma once

#include <cstdint>
#include <string>

namespace qz::platform {

class Clock;
class CallerLine;
class Console;
class Shell;

struct Platform {
  Clock* clock = nullptr;
  CallerLine* line = nullptr;  // NoLine for a local visit
  Console* console = nullptr;  // a console without a terminal still keeps its shadow screen
  Shell* shell = nullptr;
  // The kernel's release text ("6.1.0-18-amd64"); empty: uname's. Tests give an old one.
  std::string (*kernelRelease)() = nullptr;
};

// The line of no caller (a local visit, or before start-up opens one).
CallerLine& noLine();

// The platform in use. Before install() it holds the system clock and no line.
Platform& current();
void install(const Platform& platform);

}  // namespace qz::platform
