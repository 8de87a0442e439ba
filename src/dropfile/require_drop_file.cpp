#include "dropfile/require_drop_file.h"

#include <algorithm>
#include <cstdint>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/runtime_error.h"
#include "screen/error_handler.h"
#include "screen/screen_io.h"

namespace qz {

namespace {

constexpr std::int64_t kMissingPauseMillis = 3000;
constexpr std::int64_t kUnreadablePauseMillis = 4000;
constexpr int kPauseStepMillis = 100;

// Up to `millis`, less when the sysop presses a key: the message stays long enough to be read.
void pauseForSysop(platform::Console* console, std::int64_t millis) {
  platform::Clock& clock = *platform::current().clock;
  const std::int64_t end = clock.monotonicMillis() + millis;
  for (;;) {
    if (console != nullptr && !console->readKey().empty()) return;
    std::int64_t left = end - clock.monotonicMillis();
    if (left <= 0) return;
    int step = static_cast<int>(std::min<std::int64_t>(left, kPauseStepMillis));
    if (console != nullptr && console->keyboardFd() >= 0) {
      console->waitForKey(step);
    } else {
      clock.sleepMillis(step);
    }
  }
}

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
  pauseForSysop(console, kMissingPauseMillis);
  ErrorHandler(location, kErrFileNotFound);
}

void reportUnreadablePcboardSys() {
  platform::Console* console = localConsole();
  if (console != nullptr) {
    console->beep();
    console->write("Error reading PCBOARD.SYS");
    console->lineEnd();
  }
  pauseForSysop(console, kUnreadablePauseMillis);
  throw ProgramEnd{1};
}

}  // namespace qz
