#include "dropfile/require_drop_file.h"

#include <cstdint>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/runtime_error.h"
#include "screen/error_handler.h"
#include "screen/screen_io.h"
#include "screen/sysop_wait.h"

namespace qz {

namespace {

constexpr std::int64_t kMissingPauseMillis = 3000;
constexpr std::int64_t kUnreadablePauseMillis = 4000;

}  // namespace

void requireDropFile(const std::string& path, i16 location) {
  if (platform::fileExists(path)) return;
  platform::Console* console = localConsole();
  if (console != nullptr) {
    console->setColor(7, 0);
    console->clear();
    console->beep();
    console->setColor(12, 0);
    console->moveCursor(19, 20);
    console->write("Error reading System File!!");
  }
  waitForSysop(kMissingPauseMillis);
  ErrorHandler(location, kErrFileNotFound);
}

void reportUnreadablePcboardSys() {
  platform::Console* console = localConsole();
  if (console != nullptr) {
    console->beep();
    console->write("Error reading PCBOARD.SYS");
    console->lineEnd();
  }
  waitForSysop(kUnreadablePauseMillis);
  throw ProgramEnd{1};
}

}  // namespace qz
