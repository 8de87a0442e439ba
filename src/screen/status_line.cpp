#include "screen/status_line.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "caller/caller_record.h"
#include "screen/screen_io.h"
#include "screen/screen_state.h"
#include "screen/screen_visit.h"
#include "screen/time_counters.h"
#include "system/clock.h"
#include "terminal/console.h"

namespace qz {

namespace {

constexpr int kFg = 0;  // black on light grey
constexpr int kBg = 7;
constexpr int kTopRow = 24;
constexpr int kBottomRow = 25;
constexpr int kWidth = 80;

// Writes text from (row, col), cut at column `last` (put: 80) so that nothing wraps or scrolls.
// Every byte is shown as its glyph: names from the drop file cannot send sequences to the
// sysop's terminal.
void putUpTo(platform::Console& console, int row, int col, int last, std::string_view text,
             int fg = kFg, int bg = kBg) {
  if (col < 1) col = 1;
  last = std::min(last, kWidth);
  if (col > last || text.empty()) return;
  console.moveCursor(row, col);
  console.setColor(fg, bg);
  console.writeGlyphs(text.substr(0, static_cast<std::size_t>(last + 1 - col)));
}

void put(platform::Console& console, int row, int col, std::string_view text, int fg = kFg,
         int bg = kBg) {
  putUpTo(console, row, col, kWidth, text, fg, bg);
}

// Widens the window to the status rows and blanks them.
void beginStatusRows(platform::Console& console) {
  console.setWindow(1, kBottomRow);
  console.showCursor(false);
  const std::string blanks(kWidth, ' ');
  put(console, kTopRow, 1, blanks);
  put(console, kBottomRow, 1, blanks);
}

void endStatusRows(ScreenVisit& v, platform::Console& console) {
  console.setWindow(1, 23);
  console.setColor(15, 0);
  console.moveCursor(v.screen.CurRow, v.screen.CurCol);
  console.showCursor(true);
}

// The node number in yellow on red; the column after it.
int putNode(ScreenVisit& v, platform::Console& console) {
  std::string node = std::to_string(v.caller.nodeNumber);
  if (v.caller.nodeNumber < 10) node += ' ';
  put(console, kTopRow, 1, node, 14, 4);
  return 1 + static_cast<int>(node.size());
}

// Minutes right-aligned so that they end in column 73. A number too wide for those columns shows
// as the widest they hold (9999; -99 in the three from 71), never running into the next field.
void putMinutes(platform::Console& console, int row, int value) {
  const int minutes = std::clamp(value, -99, 9999);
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

bool pcboard(ScreenVisit& v) {
  return v.caller.dropFileKind == kDropPcboardSys || v.caller.dropFileKind == kDropUsersSys;
}

void paintStatus(ScreenVisit& v, platform::Console& console) {
  beginStatusRows(console);
  int col = putNode(v, console);
  std::string who = "(" + v.caller.connectSpeed;
  if (!v.caller.localMode && v.caller.errorCorrected) who += 'E';
  who += ") " + v.caller.userName;
  put(console, kTopRow, col, who);
  col += static_cast<int>(who.size());

  std::string door = v.caller.doorTitle + v.caller.doorVersion;
  int doorCol = floorHalf(79 - static_cast<int>(door.size()));
  if (col > doorCol) doorCol = col + 2;  // after the name, two blank columns between
  put(console, kTopRow, doorCol, door);

  putMinutes(console, kTopRow, v.caller.minutesUsed);
  if (pcboard(v)) put(console, kTopRow, 74, v.caller.sysopFlagChar, 16, kBg);
  put(console, kTopRow, 75, v.caller.logonTimeText);

  put(console, kBottomRow, 1, v.caller.ansiTerminal ? "G" : "A");
  put(console, kBottomRow, 3, "(" + v.caller.lastDateOn + ")  ");
  // The number between the parentheses was never set by anything; it has always read 0.
  // The level has columns 22 to 26: a wider one shows as the widest they hold.
  put(console, kBottomRow, 15,
      "Sec(0)=" + std::to_string(std::clamp<i32>(v.caller.securityLevel, -9999, 99999)));
  // The counts run on as far as the blank before "HOME=Help".
  putUpTo(console, kBottomRow, 27, 58,
          "Times On=" + timesOnText(v.caller.timesOn) +
              "  Up:Dn=" + std::to_string(v.caller.totalUploads) + ":" +
              std::to_string(v.caller.totalDownloads));
  put(console, kBottomRow, 60, "HOME=Help");
  putMinutes(console, kBottomRow, v.caller.minutesLeftNow);
  put(console, kBottomRow, 75, platform::timeText(v.machine.clock->now()).substr(0, 5));
  endStatusRows(v, console);
}

void paintHelp(ScreenVisit& v, platform::Console& console) {
  beginStatusRows(console);
  int col = putNode(v, console);
  if (pcboard(v)) {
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
  put(console, kBottomRow, 12, v.caller.printerOn ? "Y" : "N");
  put(console, kBottomRow, 24, v.caller.pageBell ? "Y" : "N");
  put(console, kBottomRow, 47, v.caller.callerAlarm ? "Y" : "N");
  endStatusRows(v, console);
}

}  // namespace

void StatusLine(ScreenVisit& v) {
  UpdateTimeCounters(v);
  if (!localDisplayOn(v)) return;
  v.screen.HelpShown = 0;
  paintStatus(v, *localConsole(v));
}

void StatusHelp(ScreenVisit& v) {
  if (v.screen.HelpShown == 0) {
    v.screen.HelpShown = 1;
    if (localDisplayOn(v)) paintHelp(v, *localConsole(v));
  } else {
    v.screen.HelpShown = 0;
    if (v.caller.screenDisplay) StatusLine(v);
  }
}

}  // namespace qz
