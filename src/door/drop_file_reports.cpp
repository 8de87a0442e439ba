/*
 * Reports drop-file trouble to the sysop: each report first notes a failure line, then writes to
 * the local console if there is one, then pauses.
 */
#include "door/drop_file_reports.h"

#include <cstdint>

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

}  // namespace

// The pause comes before ErrorHandler so the message can be read first.
void DropFileReports::missingDropFile(const std::string& path, i16 location) {
  Visit& v = v_;
  noteFailure(v, "drop file " + path + ": not found");
  platform::Console* console = localConsole(v);
  if (console != nullptr) {
    console->setColor(7, 0);
    console->clear();
    console->beep();
    console->setColor(12, 0);
    console->moveCursor(19, 20);
    console->write("Error reading System File!!");
  }
  waitForSysop(v, kMissingPauseMillis);
  ErrorHandler(v, location, kErrFileNotFound);
}

// Unlike a missing drop file, this does not call ErrorHandler: after the pause, control returns to
// the reader.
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
