/*
 * Keeps a single snapshot of the local console in the visit's screen state; each save overwrites
 * the one before.
 */
#include "screen/screen_save.h"

#include "screen/screen_io.h"
#include "screen/screen_state.h"
#include "screen/screen_visit.h"
#include "terminal/console.h"

namespace qz {

void SaveScreen(ScreenVisit& v) {
  if (platform::Console* console = localConsole(v)) {
    v.screen.ScreenBuf = console->cells();
  } else {
    v.screen.ScreenBuf.fill(0x0720);
  }
}

}  // namespace qz
