#include "screen/screen_io.h"

#include "caller/caller_record.h"
#include "screen/screen_visit.h"
#include "system/caller_line.h"
#include "terminal/console.h"
#include "terminal/cp437.h"

namespace qz {

platform::Console* localConsole(ScreenVisit& v) {
  return v.machine.console.get();
}

void sendToCaller(ScreenVisit& v, std::string_view bytes) {
  if (v.caller.localMode || bytes.empty()) return;
  platform::CallerLine* line = v.machine.line.get();
  if (line == nullptr) return;
  // The same glyphs the console shows: control bytes (and so every ANSI sequence) stay as they are.
  if (v.caller.utf8) {
    line->send(platform::cp437TextToUtf8(bytes));
  } else {
    line->send(bytes);
  }
}

bool localDisplayOn(ScreenVisit& v) {
  return v.caller.screenDisplay && localConsole(v) != nullptr;
}

}  // namespace qz
