#include "door/drop_file_reports.h"

#include <cstdint>

#include "door/door_start_up.h"
#include "dropfile/require_drop_file.h"
#include "platform/console.h"
#include "platform/runtime_error.h"
#include "screen/error_handler.h"
#include "screen/screen_io.h"
#include "screen/sysop_wait.h"

namespace qz {

namespace {

constexpr std::int64_t kMissingPauseMillis = 3000;
constexpr std::int64_t kUnreadablePauseMillis = 4000;

class ConsoleReports final : public DropFileReporter {
 public:
  // "Error reading System File!!", the pause, then error 53 at the reader's location.
  void missingDropFile(const std::string& path, i16 location) override {
    noteStartUpFailure("drop file " + path + ": not found");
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

  void unreadablePcboardSys() override {
    noteStartUpFailure("PCBOARD.SYS beside " + Caller.dropFilePath +
                       ": missing or shorter than its 128-byte record");
    platform::Console* console = localConsole();
    if (console != nullptr) {
      console->beep();
      console->write("Error reading PCBOARD.SYS");
      console->lineEnd();
    }
    waitForSysop(kUnreadablePauseMillis);
  }
};

ConsoleReports consoleReports;

}  // namespace

void installDropFileReports() {
  installDropFileReporter(&consoleReports);
}

}  // namespace qz
