#include "door/prompts.h"

#include <string>

#include "caller/caller_record.h"
#include "door/framework_errors.h"
#include "door/get_input.h"
#include "screen/display.h"
#include "screen/screen_state.h"

namespace qz {

namespace {

constexpr i16 kPromptRow = 23;

struct PromptTexts {
  const char* ansi;   // centred on row 23, with mark-up
  std::string plain;  // for a caller without ANSI, on a line of its own
};

void pause(const PromptTexts& texts) {
  if (Screen.CurRow == kPromptRow) {
    NewLines(1);
  } else {
    ClrEol(kPromptRow, 1, 0);
  }
  const bool ansi = Caller.ansiTerminal == -1;
  const i16 row = Screen.CurRow;
  const i16 col = Screen.CurCol;
  if (ansi) {
    Display(texts.ansi, {.fg = 12, .row = kPromptRow, .col = 1, .center = true, .markup = true});
  } else {
    if (Screen.CurRow < kPromptRow) NewLines(1);
    Display(texts.plain, {.fg = 15, .newline = true});
  }
  Input.SkipNewline = 1;
  GetInput({.maxLen = 1, .echoFg = 10, .autoEnter = true, .promptFg = 11});
  if (ansi) {
    ClrEol(kPromptRow, 1, 0);
    Screen.CurRow = row;
    Screen.CurCol = col;
  }
}

}  // namespace

void PressEnter() {
  routeRuntimeErrors([] {
    pause({" Press <%}ENTER}> to Continue ", std::string(27, ' ') + " Press <ENTER> to Continue "});
  });
}

void PressEnterOrExit() {
  routeRuntimeErrors([] {
    pause({" Press <%}ENTER}> to Continue or <%}E}> to Exit ",
           std::string(20, ' ') + "Press <ENTER> to Continue or <E> to Exit"});
  });
}

}  // namespace qz
