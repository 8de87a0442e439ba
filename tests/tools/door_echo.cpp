// A small door on the framework, for the end-to-end tests and the benchmarks: an opening screen,
// then every line the caller types said back, until Q (goodbye) or E (a run-time error in the
// door's own step, as a game file that cannot be read would give).
#include <string>
#include <vector>

#include "caller/caller_record.h"
#include "door/door_exit.h"
#include "door/door_platform.h"
#include "door/door_start_up.h"
#include "door/get_input.h"
#include "door/time_guard.h"
#include "door/visit.h"
#include "screen/display.h"
#include "system/runtime_error.h"
#include "system/standard_descriptors.h"

namespace {

void visit(qz::Visit& v, const qz::DoorCommandLine& words) {
  using namespace qz;
  v.caller.doorTitle = "Q&Z Lotto!";
  v.caller.doorVersion = " v1.50";
  v.caller.doorId = "QZLOT";
  v.timing.KbdTimeout = 240;
  doorStartUp(v, words);
  CloseFile1(v);
  v.caller.ansiTerminal = true;
  v.caller.colorGraphics = true;
  ClearScreen(v, 0);
  Display(v, "Test door ready", {.fg = 14, .row = 1, .col = 1, .newline = true});
  for (;;) {
    const InputResult said =
        GetInput(v, {.maxLen = 40, .echoFg = 10, .prompt = "Say: ", .promptFg = 11, .echo = true});
    if (said.text == "q" || said.text == "Q") doorExit(v, ExitMode::Goodbye);
    if (said.text == "e" || said.text == "E") {
      throw RuntimeError{kErrFileNotFound, 0, "lstats.dat"};
    }
    Display(v, "You said: " + said.text, {.fg = 15, .newline = true});
  }
}

}  // namespace

int main(int argc, char** argv) {
  qz::platform::fillClosedStandardDescriptors();
  const qz::DoorCommandLine words =
      qz::parseDoorArguments(std::vector<std::string>(argv + 1, argv + argc));
  qz::Visit v(qz::doorMachine(words));
  return qz::runDoor(v, [&] { visit(v, words); });
}
