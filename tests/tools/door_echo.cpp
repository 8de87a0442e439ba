// A small door on the framework, for the end-to-end tests and the benchmarks: an opening screen,
// then every line the caller types said back, until Q (goodbye) or E (a run-time error in the
// door's own step, as a game file that cannot be read would give).
#include <string>

#include "caller/caller_record.h"
#include "door/door_exit.h"
#include "door/door_platform.h"
#include "door/door_start_up.h"
#include "door/get_input.h"
#include "door/time_guard.h"
#include "platform/runtime_error.h"
#include "screen/display.h"
#include "screen/screen_state.h"

namespace {

void visit(const std::string& commandLine) {
  using namespace qz;
  Caller.doorTitle = "Q&Z Lotto!";
  Caller.doorVersion = " v1.50";
  Caller.doorId = "QZLOT";
  KbdTimeout = 240;
  doorStartUp(commandLine);
  CloseFile1();
  Caller.ansiTerminal = -1;
  Caller.colorGraphics = -1;
  ClearScreen(0);
  Display("Test door ready", 14, 0, 0, 0, 1, 1, 1, 0, 0, 0);
  for (;;) {
    GetInput(40, 0, 10, 0, 0, "Say: ", 11, 0, 0, 0, 1);
    if (InputLine == "q" || InputLine == "Q") doorExit("Y");
    if (InputLine == "e" || InputLine == "E") throw RuntimeError{kErrFileNotFound, 0, "lstats.dat"};
    Display("You said: " + InputLine, 15, 0, 0, 0, 0, 0, 1, 0, 0, 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
  return qz::runDoor(commandLine, [&] { visit(commandLine); });
}
