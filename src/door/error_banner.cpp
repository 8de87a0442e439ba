/*
 * Paints a full-screen failure notice on the sysop's side; without a local console it does
 * nothing, so callers must record the failure themselves.
 */
#include "door/error_banner.h"

#include "door/visit.h"
#include "screen/big_text.h"
#include "screen/screen_io.h"
#include "terminal/console.h"

namespace qz {

namespace {

// 128 for blink + 4 * 16 for red + 15 for bright white = 207.
constexpr std::uint8_t kBannerAttr = 207;  // colour 31 on 4

}  // namespace

void showErrorBanner(Visit& v, std::string_view message) {
  platform::Console* console = localConsole(v);
  if (console == nullptr) return;
  console->beep();
  console->setColor(7, 0);
  console->clear();
  BigText(v, "ERROR!", "#", 8, 20, kBannerAttr);
  console->moveCursor(20, 20);
  console->write(message);
}

}  // namespace qz
