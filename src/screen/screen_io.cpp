#include "screen/screen_io.h"

#include "caller/caller_record.h"
#include "platform/caller_line.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/platform.h"

namespace qz {

platform::Console* localConsole() {
  return platform::current().console;
}

void sendToCaller(std::string_view bytes) {
  if (Caller.localMode == 1 || bytes.empty()) return;
  platform::CallerLine* line = platform::current().line;
  if (line == nullptr) return;
  // The same glyphs the console shows: control bytes (and so every ANSI sequence) stay as they are.
  if (Caller.utf8) {
    line->send(platform::cp437TextToUtf8(bytes));
  } else {
    line->send(bytes);
  }
}

bool localDisplayOn() {
  return Caller.screenDisplay == -1 && localConsole() != nullptr;
}

}  // namespace qz
