// qzlotto: the sysop utility, the nightly drawing, or a caller's door visit.
#include <cstdio>
#include <iostream>

#include "door/door_platform.h"
#include "game/door_visit.h"
#include "game/mode.h"
#include "game/nightly_maintenance.h"
#include "game/plain_console.h"
#include "game/sysop_utility.h"
#include "platform/platform.h"
#include "platform/runtime_error.h"
#include "platform/tty.h"

namespace {

qz::game::PlainConsole localScreen() {
  using qz::platform::isTerminal;
  return qz::game::PlainConsole(stdout, isTerminal(1), std::cin, isTerminal(0));
}

}  // namespace

int main(int argc, char** argv) {
  using qz::game::Mode;
  const std::string commandLine = qz::game::commandLineOf(argc, argv);
  try {
    switch (qz::game::chooseMode(commandLine)) {
      case Mode::Utility: {
        auto screen = localScreen();
        return qz::game::sysopUtility(screen, *qz::platform::current().clock);
      }
      case Mode::Lotto: {
        auto screen = localScreen();
        return qz::game::nightlyMaintenance(screen, *qz::platform::current().clock);
      }
      case Mode::Door:
        return qz::runDoor(commandLine, [&] { qz::game::doorVisit(commandLine); });
    }
  } catch (const qz::ProgramEnd& end) {
    return end.exitCode;
  } catch (const qz::RuntimeError& error) {
    std::fprintf(stderr, "qzlotto: %s\n", error.describe().c_str());
    return 1;
  }
  return 0;
}
