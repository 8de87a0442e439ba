#include "door/prompts.h"

#include <string>

#include "caller/caller_record.h"
#include "door/framework_errors.h"
#include "door/get_input.h"
#include "door/visit.h"
#include "screen/display.h"
#include "screen/screen_state.h"

namespace qz {

namespace {

constexpr i16 kPromptRow = 23;

struct PromptTexts {
  const char* ansi;   // centred on row 23, with mark-up
  std::string plain;  // for a caller without ANSI, on a line of its own
};

InputResult pause(Visit& v, const PromptTexts& texts) {
  if (v.screen.CurRow == kPromptRow) {
    NewLines(v, 1);
  } else {
    ClrEol(v, kPromptRow, 1, 0);
  }
  const bool ansi = v.caller.ansiTerminal;
  const i16 row = v.screen.CurRow;
  const i16 col = v.screen.CurCol;
  if (ansi) {
    Display(v, texts.ansi, {.fg = 12, .row = kPromptRow, .col = 1, .center = true, .markup = true});
  } else {
    if (v.screen.CurRow < kPromptRow) NewLines(v, 1);
    Display(v, texts.plain, {.fg = 15, .newline = true});
  }
  v.input.SkipNewline = 1;
  InputResult key = GetInput(v, {.maxLen = 1, .echoFg = 10, .autoEnter = true, .promptFg = 11});
  if (ansi) {
    ClrEol(v, kPromptRow, 1, 0);
    v.screen.CurRow = row;
    v.screen.CurCol = col;
  }
  return key;
}

// The pause as a framework operation: its run-time errors go to the error handler.
InputResult routedPause(Visit& v, const PromptTexts& texts) {
  InputResult key;
  routeRuntimeErrors(v, [&] { key = pause(v, texts); });
  return key;
}

}  // namespace

InputResult PressEnter(Visit& v) {
  return routedPause(
      v, {" Press <%}ENTER}> to Continue ", std::string(27, ' ') + " Press <ENTER> to Continue "});
}

InputResult PressEnterOrExit(Visit& v) {
  return routedPause(v, {" Press <%}ENTER}> to Continue or <%}E}> to Exit ",
                         std::string(20, ' ') + "Press <ENTER> to Continue or <E> to Exit"});
}

}  // namespace qz
