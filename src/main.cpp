// qzlotto: the sysop utility, the nightly drawing, or a caller's door visit.
#include <cstdio>

#include "game/mode.h"
#include "platform/runtime_error.h"

int main(int argc, char** argv) {
  using qz::game::Mode;
  const std::string commandLine = qz::game::commandLineOf(argc, argv);
  try {
    switch (qz::game::chooseMode(commandLine)) {
      case Mode::Utility:
      case Mode::Lotto:
      case Mode::Door:
        std::fprintf(stderr, "qzlotto: this mode is not built yet\n");
        return 2;
    }
  } catch (const qz::ProgramEnd& end) {
    return end.exitCode;
  } catch (const qz::RuntimeError& error) {
    std::fprintf(stderr, "qzlotto: %s\n", error.describe().c_str());
    return 1;
  }
  return 0;
}
