#include "door/sysop_key.h"

#include <string>

#include "door/door_exit.h"
#include "door/get_input.h"
#include "door/sysop_chat.h"
#include "door/sysop_shell.h"
#include "platform/console.h"
#include "platform/scan_code.h"
#include "screen/screen_io.h"
#include "screen/screen_state.h"
#include "screen/status_line.h"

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

void adjustTime(int minutes) {
  Caller.timeAdjustment = static_cast<i16>(Caller.timeAdjustment + minutes);
  StatusLine();
}

void adjustLevel(int levels) {
  Caller.securityLevel += levels;
  StatusLine();
}

// A cursor key ends the running input with its word when the game asked for cursor keys;
// otherwise it is the sysop's own key.
void cursorKey(const char* word, void (*sysopAction)()) {
  if (Input.ArrowKeys != 0) {
    EndInputWithWord(word);
  } else {
    sysopAction();
  }
}

// The keys that act only while the game takes cursor keys as words.
void whileArrowKeys(void (*action)()) {
  if (Input.ArrowKeys == 1) action();
}

void toggleFlag(i16& flag) {
  flag = flag == -1 ? 0 : -1;
  Screen.HelpShown = 0;
  StatusHelp();
}

// PCBoard's one-character sysop flag.
void toggleSysopFlag(const char* letter) {
  if (Caller.dropFileKind != kDropPcboardSys && Caller.dropFileKind != kDropUsersSys) return;
  Caller.sysopFlagChar = Caller.sysopFlagChar == letter ? " " : letter;
  if (Caller.screenDisplay == -1) StatusLine();
}

constexpr int kStatusRows[] = {24, 25};

// F9: the local display off (everything blank, nothing more written) or on again.
void toggleLocalDisplay() {
  platform::Console* console = localConsole();
  if (Caller.screenDisplay == 0) {
    Caller.screenDisplay = -1;
    if (console != nullptr) {
      console->setColor(0, 7);
      for (int row : kStatusRows) {
        console->moveCursor(row, 1);
        console->write(std::string(80, ' '));
      }
    }
    StatusLine();
    if (console != nullptr) {
      console->moveCursor(1, 1);
      console->showCursor(true);
    }
  } else {
    Caller.screenDisplay = 0;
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
  void (*action)();
};

constexpr SysopKeyEntry kSysopKeys[] = {
    // Time and level; the cursor keys are words when the game takes them.
    {kUp, [] { cursorKey("UP", [] { adjustTime(-5); }); }},
    {kDown, [] { cursorKey("DOWN", [] { adjustTime(5); }); }},
    {kLeft, [] { cursorKey("LEFT", [] { adjustLevel(-1); }); }},
    {kRight, [] { cursorKey("RIGHT", [] { adjustLevel(1); }); }},
    {kPgUp, [] { whileArrowKeys([] { adjustTime(-5); }); }},
    {kPgDn, [] { whileArrowKeys([] { adjustTime(5); }); }},
    {kIns, [] { whileArrowKeys([] { adjustLevel(1); }); }},
    {kDel, [] { whileArrowKeys([] { adjustLevel(-1); }); }},
    // Esc ends a chat, and only a chat.
    {kEsc,
     [] {
       if (Door.ChatActive == 1) EndInputAtOnce("\x1b");
     }},
    {kHome, StatusHelp},
    {kF3, [] { toggleFlag(Caller.printerOn); }},
    {kF4, [] { toggleFlag(Caller.pageBell); }},
    {kF7, [] { toggleFlag(Caller.callerAlarm); }},
    {kF5, SysopShell},
    // F8 sends the caller back to the BBS.
    {kF8, [] { doorExit("Y"); }},
    {kF9, toggleLocalDisplay},
    {kF10,
     [] {
       if (Door.ChatActive == 0) SysopChat();
     }},
    {kAltX, [] { toggleSysopFlag("X"); }},
    {kAltN, [] { toggleSysopFlag("N"); }},
};

}  // namespace

void SysopKey(i16 code) {
  for (const auto& entry : kSysopKeys) {
    if (entry.code == code) {
      entry.action();
      return;
    }
  }
}

}  // namespace qz
