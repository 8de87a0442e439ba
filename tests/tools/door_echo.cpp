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
  Timing.KbdTimeout = 240;
  doorStartUp(commandLine);
  CloseFile1();
  Caller.ansiTerminal = -1;
  Caller.colorGraphics = -1;
  ClearScreen(0);
  Display("Test door ready", {.fg = 14, .row = 1, .col = 1, .newline = true});
  for (;;) {
    GetInput({.maxLen = 40, .echoFg = 10, .prompt = "Say: ", .promptFg = 11, .echo = true});
    if (Screen.InputLine == "q" || Screen.InputLine == "Q") doorExit("Y");
    if (Screen.InputLine == "e" || Screen.InputLine == "E")
      throw RuntimeError{kErrFileNotFound, 0, "lstats.dat"};
    Display("You said: " + Screen.InputLine, {.fg = 15, .newline = true});
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
  return qz::runDoor(commandLine, [&] { visit(commandLine); });
}
