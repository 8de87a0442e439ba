#include "door/drop_file_reports.h"

#include <cstdint>
#include <string>

#include "door/door_start_up.h"
#include "door/visit.h"
#include "dropfile/require_drop_file.h"
#include "screen/error_handler.h"
#include "screen/screen_io.h"
#include "screen/sysop_wait.h"
#include "system/runtime_error.h"
#include "terminal/console.h"

namespace qz {

namespace {

constexpr std::int64_t kMissingPauseMillis = 3000;
constexpr std::int64_t kUnreadablePauseMillis = 4000;

// The file's name and why, as one row of the console holds it; a control byte of the path shows
// as '?'.
std::string consoleReason(const std::string& path, const std::string& reason) {
  std::string text = path.substr(path.find_last_of('/') + 1) + ": " + reason;
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  return text.substr(0, 79);
}

// "Error reading System File!!" on a clear console, and what went wrong on the row below; the
// pause; then the error handler.
[[noreturn]] void cannotReadSystemFile(Visit& v, const std::string& why, i16 location, i16 code) {
  if (platform::Console* console = localConsole(v)) {
    console->setColor(7, 0);
    console->clear();
    console->beep();
    console->setColor(12, 0);
    console->moveCursor(19, 20);
    console->write("Error reading System File!!");
    if (!why.empty()) {
      console->setColor(15, 0);
      console->moveCursor(21, 1);
      console->write(why);
    }
  }
  waitForSysop(v, kMissingPauseMillis);
  ErrorHandler(v, location, code);
}

}  // namespace

void DropFileReports::missingDropFile(const std::string& path, i16 location) {
  noteFailure(v_, "drop file " + path + ": not found");
  cannotReadSystemFile(v_, "", location, kErrFileNotFound);
}

void DropFileReports::refusedDropFile(const std::string& path, i16 location,
                                      const DropFileRefusal& refusal) {
  noteFailure(v_, "drop file " + path + ": " + refusal.reason);
  cannotReadSystemFile(v_, consoleReason(path, refusal.reason), location, refusal.code);
}

void DropFileReports::unreadablePcboardSys() {
  Visit& v = v_;
  noteFailure(v, "PCBOARD.SYS beside " + v.caller.dropFilePath +
                     ": missing or shorter than its 128-byte record");
  platform::Console* console = localConsole(v);
  if (console != nullptr) {
    console->beep();
    console->write("Error reading PCBOARD.SYS");
    console->lineEnd();
  }
  waitForSysop(v, kUnreadablePauseMillis);
}

}  // namespace qz
