#include "door/sysop_key.h"

#include <string>

#include "door/door_exit.h"
#include "door/get_input.h"
#include "door/sysop_chat.h"
#include "door/sysop_shell.h"
#include "door/visit.h"
#include "screen/screen_io.h"
#include "screen/screen_state.h"
#include "screen/status_line.h"
#include "screen/time_counters.h"
#include "terminal/console.h"
#include "terminal/scan_code.h"

namespace qz {

namespace {

using platform::ScanCode;

// The PC keyboard's scan codes, as KeyCode gives them (scan code x 256).
constexpr i16 keyCodeOf(ScanCode code) {
  return static_cast<i16>(platform::scanByte(code) << 8);
}

enum : i16 {
  kEsc = 27,
  kAltX = keyCodeOf(ScanCode::AltX),
  kAltN = keyCodeOf(ScanCode::AltN),
  kF3 = keyCodeOf(ScanCode::F3),
  kF4 = keyCodeOf(ScanCode::F4),
  kF5 = keyCodeOf(ScanCode::F5),
  kF7 = keyCodeOf(ScanCode::F7),
  kF8 = keyCodeOf(ScanCode::F8),
  kF9 = keyCodeOf(ScanCode::F9),
  kF10 = keyCodeOf(ScanCode::F10),
  kHome = keyCodeOf(ScanCode::Home),
  kUp = keyCodeOf(ScanCode::Up),
  kPgUp = keyCodeOf(ScanCode::PgUp),
  kLeft = keyCodeOf(ScanCode::Left),
  kRight = keyCodeOf(ScanCode::Right),
  kDown = keyCodeOf(ScanCode::Down),
  kPgDn = keyCodeOf(ScanCode::PgDn),
  kIns = keyCodeOf(ScanCode::Ins),
  kDel = keyCodeOf(ScanCode::Del),
};

void adjustTime(Visit& v, int minutes) {
  AdjustTime(v, minutes);
  StatusLine(v);
}

void adjustLevel(Visit& v, int levels) {
  v.caller.securityLevel += levels;
  StatusLine(v);
}

// A cursor key ends the running input with its word when the game asked for cursor keys;
// otherwise it is the sysop's own key.
void cursorKey(Visit& v, const char* word, void (*sysopAction)(Visit&)) {
  if (v.input.ArrowKeys != 0) {
    EndInputWithWord(v, word);
  } else {
    sysopAction(v);
  }
}

// The keys that act only while the game takes cursor keys as words.
void whileArrowKeys(Visit& v, void (*action)(Visit&)) {
  if (v.input.ArrowKeys == 1) action(v);
}

void toggleFlag(Visit& v, bool& flag) {
  flag = !flag;
  v.screen.HelpShown = 0;
  StatusHelp(v);
}

// PCBoard's one-character sysop flag.
void toggleSysopFlag(Visit& v, const char* letter) {
  if (v.caller.dropFileKind != kDropPcboardSys && v.caller.dropFileKind != kDropUsersSys) return;
  v.caller.sysopFlagChar = v.caller.sysopFlagChar == letter ? " " : letter;
  if (v.caller.screenDisplay) StatusLine(v);
}

constexpr int kStatusRows[] = {24, 25};

// F9: the local display off (everything blank, nothing more written) or on again.
void toggleLocalDisplay(Visit& v) {
  platform::Console* console = localConsole(v);
  if (!v.caller.screenDisplay) {
    v.caller.screenDisplay = true;
    if (console != nullptr) {
      console->setColor(0, 7);
      for (int row : kStatusRows) {
        console->moveCursor(row, 1);
        console->write(std::string(80, ' '));
      }
    }
    StatusLine(v);
    if (console != nullptr) {
      console->moveCursor(1, 1);
      console->showCursor(true);
    }
  } else {
    v.caller.screenDisplay = false;
    if (console != nullptr) {
      console->setColor(7, 0);
      console->moveCursor(1, 1);
      console->showCursor(false);
      console->clear();
    }
  }
}

struct SysopKeyEntry {
  i16 code;
  void (*action)(Visit&);
};

constexpr SysopKeyEntry kSysopKeys[] = {
    // Time and level; the cursor keys are words when the game takes them.
    {kUp, [](Visit& v) { cursorKey(v, "UP", [](Visit& w) { adjustTime(w, -5); }); }},
    {kDown, [](Visit& v) { cursorKey(v, "DOWN", [](Visit& w) { adjustTime(w, 5); }); }},
    {kLeft, [](Visit& v) { cursorKey(v, "LEFT", [](Visit& w) { adjustLevel(w, -1); }); }},
    {kRight, [](Visit& v) { cursorKey(v, "RIGHT", [](Visit& w) { adjustLevel(w, 1); }); }},
    {kPgUp, [](Visit& v) { whileArrowKeys(v, [](Visit& w) { adjustTime(w, -5); }); }},
    {kPgDn, [](Visit& v) { whileArrowKeys(v, [](Visit& w) { adjustTime(w, 5); }); }},
    {kIns, [](Visit& v) { whileArrowKeys(v, [](Visit& w) { adjustLevel(w, 1); }); }},
    {kDel, [](Visit& v) { whileArrowKeys(v, [](Visit& w) { adjustLevel(w, -1); }); }},
    // Esc ends a chat, and only a chat.
    {kEsc,
     [](Visit& v) {
       if (v.door.ChatActive == 1) EndInputWithEscape(v);
     }},
    {kHome, [](Visit& v) { StatusHelp(v); }},
    {kF3, [](Visit& v) { toggleFlag(v, v.caller.printerOn); }},
    {kF4, [](Visit& v) { toggleFlag(v, v.caller.pageBell); }},
    {kF7, [](Visit& v) { toggleFlag(v, v.caller.callerAlarm); }},
    {kF5, SysopShell},
    // F8 sends the caller back to the BBS.
    {kF8, [](Visit& v) { doorExit(v, ExitMode::Goodbye); }},
    {kF9, toggleLocalDisplay},
    {kF10,
     [](Visit& v) {
       if (v.door.ChatActive == 0) SysopChat(v);
     }},
    {kAltX, [](Visit& v) { toggleSysopFlag(v, "X"); }},
    {kAltN, [](Visit& v) { toggleSysopFlag(v, "N"); }},
};

}  // namespace

void SysopKey(Visit& v, i16 code) {
  for (const auto& entry : kSysopKeys) {
    if (entry.code == code) {
      entry.action(v);
      return;
    }
  }
}

}  // namespace qz
