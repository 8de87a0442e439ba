#include "screen/screen_io.h"

#include "caller/caller_record.h"
#include "platform/caller_line.h"
#include "platform/console.h"
#include "platform/platform.h"

namespace qz {

platform::Console* localConsole() {
  return platform::current().console;
}

void sendToCaller(std::string_view bytes) {
  if (Caller.localMode == 1 || bytes.empty()) return;
  if (platform::CallerLine* line = platform::current().line) line->send(bytes);
}

bool localDisplayOn() {
  return Caller.screenDisplay == -1 && localConsole() != nullptr;
}

}  // namespace qz
