#include "door/sysop_key.h"

#include <string>

#include "door/door_exit.h"
#include "door/get_input.h"
#include "door/sysop_chat.h"
#include "door/sysop_shell.h"
#include "door/visit.h"
#include "platform/console.h"
#include "screen/screen_io.h"
#include "screen/screen_state.h"
#include "screen/status_line.h"

namespace qz {

namespace {

// The PC keyboard's scan codes, as KeyCode gives them (scan code x 256).
enum : i16 {
  kEsc = 27,
  kAltX = 0x2D00,
  kAltN = 0x3100,
  kF3 = 0x3D00,
  kF4 = 0x3E00,
  kF5 = 0x3F00,
  kF7 = 0x4100,
  kF8 = 0x4200,
  kF9 = 0x4300,
  kF10 = 0x4400,
  kHome = 0x4700,
  kUp = 0x4800,
  kPgUp = 0x4900,
  kLeft = 0x4B00,
  kRight = 0x4D00,
  kDown = 0x5000,
  kPgDn = 0x5100,
  kIns = 0x5200,
  kDel = 0x5300,
};

void adjustTime(Visit& v, int minutes) {
  v.caller.timeAdjustment = static_cast<i16>(v.caller.timeAdjustment + minutes);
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

void toggleFlag(Visit& v, i16& flag) {
  flag = flag == -1 ? 0 : -1;
  v.screen.HelpShown = 0;
  StatusHelp(v);
}

// PCBoard's one-character sysop flag.
void toggleSysopFlag(Visit& v, const char* letter) {
  if (v.caller.dropFileKind != kDropPcboardSys && v.caller.dropFileKind != kDropUsersSys) return;
  v.caller.sysopFlagChar = v.caller.sysopFlagChar == letter ? " " : letter;
  if (v.caller.screenDisplay == -1) StatusLine(v);
}

constexpr int kStatusRows[] = {24, 25};

// F9: the local display off (everything blank, nothing more written) or on again.
void toggleLocalDisplay(Visit& v) {
  platform::Console* console = localConsole(v);
  if (v.caller.screenDisplay == 0) {
    v.caller.screenDisplay = -1;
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
    v.caller.screenDisplay = 0;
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
