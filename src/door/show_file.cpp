#include "door/show_file.h"

#include <limits>
#include <string_view>

#include "door/framework_errors.h"
#include "door/get_input.h"
#include "door/prompts.h"
#include "door/time_guard.h"
#include "door/visit.h"
#include "dropfile/drop_lines.h"
#include "screen/display.h"
#include "screen/paint.h"
#include "screen/screen_io.h"
#include "screen/screen_state.h"
#include "storage/files.h"
#include "system/dos_text.h"
#include "terminal/console.h"

namespace qz {

namespace {

constexpr int kLinesPerPage = 21;

// Cursor up, down, right, left and save: a screen that positions itself.
constexpr std::string_view kAnsiMoves[] = {"\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1b[S"};

bool isAnsiLine(const std::string& line) {
  const std::string upper = platform::upperCase(line);
  for (std::string_view move : kAnsiMoves) {
    if (upper.find(move) != std::string::npos) return true;
  }
  return false;
}

bool isAnsiScreen(const std::string& path) {
  platform::LineReader reader(path);
  for (std::string line; reader.next(line);) {
    if (isAnsiLine(line)) return true;
  }
  return false;
}

void fileNotFound(Visit& v) {
  NewLines(v, 1);
  Display(v, "File not found!", {.fg = 12, .beep = true, .newline = true, .center = true});
  Delay(v, 2);
}

// An ANSI screen goes as one block, its lines joined without line ends.
void showAnsiScreen(Visit& v, const std::string& path) {
  platform::LineReader reader(path);
  std::string joined;
  long lines = 0;
  for (std::string line; reader.next(line); ++lines) joined += line;
  if (localDisplayOn(v)) {
    localConsole(v)->write(joined);
    localConsole(v)->lineEnd();
  }
  sendToCaller(v, joined + std::string(1, '\0'));
  v.screen.CurRow = static_cast<i16>(std::min<long>(lines, std::numeric_limits<i16>::max()));
  v.screen.callerPastLastColumn = endsPastLastColumn(joined, 1);
}

// A plain file line by line, pausing after every 21 lines; false when the caller chose E.
void showPlainFile(Visit& v, const std::string& path, i16 mode) {
  platform::LineReader reader(path);
  int page = 1;
  for (std::string line; reader.next(line);) {
    if (mode == 2) {
      Display(v, line, {.fg = 15, .row = v.screen.CurRow, .col = v.screen.CurCol});
    } else {
      if (localDisplayOn(v)) {
        localConsole(v)->setColor(15, 0);
        localConsole(v)->write(line);
        localConsole(v)->lineEnd();
      }
      // A line that fills column 80 takes one row on every terminal, as any other line does.
      const std::string_view lineEnd =
          endsPastLastColumn(line, 1) ? kBreakPastLastColumn : std::string_view("\r\n");
      sendToCaller(v, line + '\0' + std::string(lineEnd));
      v.screen.callerPastLastColumn = false;
    }
    ++v.screen.CurRow;
    v.screen.CurCol = 1;
    if (++page == kLinesPerPage + 1) {
      if (platform::upperCase(PressEnterOrExit(v).text) == "E") return;
      page = 1;
      ClearScreen(v, 0);
    }
  }
}

void showFile(Visit& v, const std::string& name, i16 pauseAtEnd, i16 mode) {
  const std::string path = platform::stripBlanks(name);
  // Only a screen that is not there is "File not found!"; one that is there but is not a regular
  // file (a FIFO would hold the door) or cannot be looked at is a run-time error.
  if (!platform::regularFileThere(path)) {
    fileNotFound(v);
    return;
  }
  if (mode == 1) {
    ClearScreen(v, 0);
  } else {
    Display(v, "", {.fg = 15, .row = 1, .col = 1});
  }
  if (isAnsiScreen(path)) {
    showAnsiScreen(v, path);
  } else {
    showPlainFile(v, path, mode);
  }
  if (pauseAtEnd == 1) PressEnter(v);
}

}  // namespace

void ShowFile(Visit& v, const std::string& path, i16 pauseAtEnd, i16 mode) {
  routeRuntimeErrors(v, [&] { showFile(v, path, pauseAtEnd, mode); });
}

}  // namespace qz
