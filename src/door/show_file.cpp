#include "door/show_file.h"

#include <limits>
#include <string_view>

#include "door/framework_errors.h"
#include "door/get_input.h"
#include "door/prompts.h"
#include "door/time_guard.h"
#include "dropfile/drop_lines.h"
#include "platform/console.h"
#include "platform/dos_text.h"
#include "platform/files.h"
#include "screen/display.h"
#include "screen/screen_io.h"
#include "screen/screen_state.h"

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

void fileNotFound() {
  NewLines(1);
  Display("File not found!", {.fg = 12, .beep = true, .newline = true, .center = true});
  Delay(2);
}

// An ANSI screen goes as one block, its lines joined without line ends.
void showAnsiScreen(const std::string& path) {
  platform::LineReader reader(path);
  std::string joined;
  long lines = 0;
  for (std::string line; reader.next(line); ++lines) joined += line;
  if (localDisplayOn()) {
    localConsole()->write(joined);
    localConsole()->lineEnd();
  }
  sendToCaller(joined + std::string(1, '\0'));
  Screen.CurRow = static_cast<i16>(std::min<long>(lines, std::numeric_limits<i16>::max()));
}

// A plain file line by line, pausing after every 21 lines; false when the caller chose E.
void showPlainFile(const std::string& path, i16 mode) {
  platform::LineReader reader(path);
  int page = 1;
  for (std::string line; reader.next(line);) {
    if (mode == 2) {
      Display(line, {.fg = 15, .row = Screen.CurRow, .col = Screen.CurCol});
    } else {
      if (localDisplayOn()) {
        localConsole()->setColor(15, 0);
        localConsole()->write(line);
        localConsole()->lineEnd();
      }
      sendToCaller(line + std::string("\0\r\n", 3));
    }
    ++Screen.CurRow;
    Screen.CurCol = 1;
    if (++page == kLinesPerPage + 1) {
      PressEnterOrExit();
      if (platform::upperCase(Screen.InputLine) == "E") return;
      page = 1;
      ClearScreen(0);
    }
  }
}

void showFile(const std::string& name, i16 pauseAtEnd, i16 mode) {
  const std::string path = platform::stripBlanks(name);
  if (!platform::fileExists(path)) {
    fileNotFound();
    return;
  }
  if (mode == 1) {
    ClearScreen(0);
  } else {
    Display("", {.fg = 15, .row = 1, .col = 1});
  }
  if (isAnsiScreen(path)) {
    showAnsiScreen(path);
  } else {
    showPlainFile(path, mode);
  }
  if (pauseAtEnd == 1) PressEnter();
}

}  // namespace

void ShowFile(const std::string& path, i16 pauseAtEnd, i16 mode) {
  routeRuntimeErrors([&] { showFile(path, pauseAtEnd, mode); });
}

}  // namespace qz
