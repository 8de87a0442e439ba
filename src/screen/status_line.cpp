#include "screen/status_line.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "caller/caller_record.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "screen/screen_io.h"
#include "screen/screen_state.h"
#include "screen/time_counters.h"

namespace qz {

namespace {

constexpr int kFg = 0;  // black on light grey
constexpr int kBg = 7;
constexpr int kTopRow = 24;
constexpr int kBottomRow = 25;
constexpr int kWidth = 80;

// Writes text from (row, col), cut at column 80 so that nothing wraps or scrolls. Every byte is
// shown as its glyph: names from the drop file cannot send sequences to the sysop's terminal.
void put(platform::Console& console, int row, int col, std::string_view text, int fg = kFg,
         int bg = kBg) {
  if (col < 1) col = 1;
  if (col > kWidth || text.empty()) return;
  console.moveCursor(row, col);
  console.setColor(fg, bg);
  console.writeGlyphs(text.substr(0, static_cast<std::size_t>(kWidth + 1 - col)));
}

// Widens the window to the status rows and blanks them.
void beginStatusRows(platform::Console& console) {
  console.setWindow(1, kBottomRow);
  console.showCursor(false);
  const std::string blanks(kWidth, ' ');
  put(console, kTopRow, 1, blanks);
  put(console, kBottomRow, 1, blanks);
}

void endStatusRows(platform::Console& console) {
  console.setWindow(1, 23);
  console.setColor(15, 0);
  console.moveCursor(Screen.CurRow, Screen.CurCol);
  console.showCursor(true);
}

// The node number in yellow on red; the column after it.
int putNode(platform::Console& console) {
  std::string node = std::to_string(Caller.nodeNumber);
  if (Caller.nodeNumber < 10) node += ' ';
  put(console, kTopRow, 1, node, 14, 4);
  return 1 + static_cast<int>(node.size());
}

// Minutes right-aligned so that they end in column 73.
void putMinutes(platform::Console& console, int row, int minutes) {
  char text[16];
  if (minutes > 999) {
    std::snprintf(text, sizeof text, "%4d", minutes);
    put(console, row, 70, text);
  } else {
    std::snprintf(text, sizeof text, "%3d", minutes);
    put(console, row, 71, text);
  }
}

std::string timesOnText(int times) {
  char text[16];
  if (times >= 1000) {
    std::snprintf(text, sizeof text, "%d,%03d", times / 1000, times % 1000);
  } else if (times >= 10) {
    std::snprintf(text, sizeof text, "%d", times);
  } else {
    std::snprintf(text, sizeof text, " %d ", times);
  }
  return text;
}

int floorHalf(int value) {
  return value >= 0 ? value / 2 : -((1 - value) / 2);
}

bool pcboard() {
  return Caller.dropFileKind == kDropPcboardSys || Caller.dropFileKind == kDropUsersSys;
}

void paintStatus(platform::Console& console) {
  beginStatusRows(console);
  int col = putNode(console);
  std::string who = "(" + Caller.connectSpeed;
  if (Caller.localMode != 1 && Caller.errorCorrected != 0) who += 'E';
  who += ") " + Caller.userName;
  put(console, kTopRow, col, who);
  col += static_cast<int>(who.size());

  std::string door = Caller.doorTitle + Caller.doorVersion;
  int doorCol = floorHalf(79 - static_cast<int>(door.size()));
  if (col > doorCol) doorCol = col + 2;  // after the name, two blank columns between
  put(console, kTopRow, doorCol, door);

  putMinutes(console, kTopRow, Caller.minutesUsed);
  if (pcboard()) put(console, kTopRow, 74, Caller.sysopFlagChar, 16, kBg);
  put(console, kTopRow, 75, Caller.logonTimeText);

  put(console, kBottomRow, 1, Caller.ansiTerminal == -1 ? "G" : "A");
  put(console, kBottomRow, 3, "(" + Caller.lastDateOn + ")  ");
  // The number between the parentheses was never set by anything; it has always read 0.
  put(console, kBottomRow, 15, "Sec(0)=" + std::to_string(Caller.securityLevel));
  put(console, kBottomRow, 27,
      "Times On=" + timesOnText(Caller.timesOn) + "  Up:Dn=" + std::to_string(Caller.totalUploads) +
          ":" + std::to_string(Caller.totalDownloads));
  put(console, kBottomRow, 60, "HOME=Help");
  putMinutes(console, kBottomRow, Caller.minutesLeftNow);
  put(console, kBottomRow, 75, platform::timeText(platform::current().clock->now()).substr(0, 5));
  endStatusRows(console);
}

void paintHelp(platform::Console& console) {
  beginStatusRows(console);
  int col = putNode(console);
  if (pcboard()) {
    put(console, kTopRow, col,
        "ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1a = Level+   "
        "\x1b = Level-");
  } else {
    put(console, kTopRow, col,
        " \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level     "
        "\x1b = Subtract Level ");
  }
  put(console, kBottomRow, 1,
      "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  F9=Display  F10=Chat");
  put(console, kBottomRow, 12, Caller.printerOn == -1 ? "Y" : "N");
  put(console, kBottomRow, 24, Caller.pageBell == -1 ? "Y" : "N");
  put(console, kBottomRow, 47, Caller.callerAlarm == -1 ? "Y" : "N");
  endStatusRows(console);
}

}  // namespace

void StatusLine() {
  UpdateTimeCounters();
  if (!localDisplayOn()) return;
  Screen.HelpShown = 0;
  paintStatus(*localConsole());
}

void StatusHelp() {
  if (Screen.HelpShown == 0) {
    Screen.HelpShown = 1;
    if (localDisplayOn()) paintHelp(*localConsole());
  } else {
    Screen.HelpShown = 0;
    if (Caller.screenDisplay == -1) StatusLine();
  }
}

}  // namespace qz
