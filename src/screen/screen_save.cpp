#include "screen/screen_save.h"

#include "platform/console.h"
#include "screen/screen_io.h"
#include "screen/screen_state.h"

namespace qz {

void SaveScreen() {
  if (platform::Console* console = localConsole()) {
    Screen.ScreenBuf = console->cells();
  } else {
    Screen.ScreenBuf.fill(0x0720);
  }
}

}  // namespace qz
