// qzlotto: the sysop utility, the nightly drawing, or a caller's door visit.
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "door/door_platform.h"
#include "game/door_visit.h"
#include "game/lotto_state.h"
#include "game/mode.h"
#include "game/nightly_maintenance.h"
#include "game/plain_console.h"
#include "game/sysop_utility.h"
#include "system/clock.h"
#include "system/runtime_error.h"
#include "system/standard_descriptors.h"
#include "system/tty.h"
#include "terminal/terminal_text.h"
#include "watch/watch_client.h"

namespace {

constexpr char kWatchUsage[] =
    "usage: qzlotto WATCH [node], the node a number from 1 to 99999; or qzlotto WHO\n";

// Output and input are tested separately, so either one can be redirected while the other stays on
// a terminal.
qz::game::PlainConsole localScreen() {
  using qz::platform::isTerminal;
  return qz::game::PlainConsole(stdout, isTerminal(1), std::cin, isTerminal(0));
}

// The result is the exit status, so a handler in main can report and return in one step.
int failed(const char* what) {
  qz::platform::reportProblem(what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before any file is opened: open() hands out the lowest free number, so a file could
  // otherwise land on 0, 1 or 2.
  qz::platform::fillClosedStandardDescriptors();
  using qz::game::Mode;
  const std::string commandLine = qz::game::commandLineOf(argc, argv);
  try {
    switch (qz::game::chooseMode(commandLine)) {
      case Mode::Utility: {
        // A reader that has gone away (a closed pipe) must not turn the outcome into a signal.
        std::signal(SIGPIPE, SIG_IGN);
        auto screen = localScreen();
        qz::platform::SystemClock clock;
        return qz::game::sysopUtility(screen, clock);
      }
      case Mode::Lotto: {
        std::signal(SIGPIPE, SIG_IGN);
        auto screen = localScreen();
        qz::platform::SystemClock clock;
        return qz::game::nightlyMaintenance(screen, clock);
      }
      case Mode::Watch:
        return qz::watch::watchConsole(qz::game::watchedNode(commandLine));
      case Mode::Who:
        return qz::watch::listVisits(stdout);
      case Mode::WatchUsage:
        std::fputs(kWatchUsage, stderr);
        // Differs from the 1 that failed() returns, so a script can tell bad usage from a reported
        // error.
        return 2;
      case Mode::Door: {
        const qz::DoorCommandLine words =
            qz::parseDoorArguments(std::vector<std::string>(argv + 1, argv + argc));
        qz::game::GameVisit visit(qz::doorMachine(words));
        // The lambda holds references to visit and words, which both outlive the runDoor call.
        return qz::runDoor(visit, [&] { qz::game::doorVisit(visit, words); });
      }
    }
  } catch (const qz::ProgramEnd& end) {
    // An early end asked for by throwing: the stack has unwound, so the locals' destructors have
    // run, and nothing is reported here.
    return end.exitCode;
  } catch (const qz::RuntimeError& error) {
    // The temporary string lives until failed() returns, so the pointer stays valid.
    return failed(error.describe().c_str());
  } catch (const std::exception& error) {
    return failed(error.what());
  } catch (...) {
    return failed("unexpected error");
  }
  return 0;
}
