#include "screen/error_handler.h"

#include <cstdlib>
#include <string>

#include "screen/big_text.h"
#include "screen/screen_io.h"
#include "screen/screen_visit.h"
#include "screen/sysop_wait.h"
#include "storage/files.h"
#include "system/clock.h"
#include "system/runtime_error.h"
#include "terminal/console.h"

namespace qz {

namespace {

// Two seconds, or less when the sysop presses a key.
constexpr std::int64_t kWaitMillis = 2000;

// A number as the log writes it: a blank (or the minus sign) in front, a blank after.
std::string logNumber(int value) {
  return (value < 0 ? "-" : " ") + std::to_string(std::abs(value)) + " ";
}

void showBanner(ScreenVisit& v, platform::Console& console, std::string_view name) {
  console.setColor(7, 0);
  console.clear();
  console.beep();
  BigText(v, "ERROR!", "#", 8, 20, 207);
  console.moveCursor(20, 20);
  console.setColor(28, 0);
  console.write(name);
  console.setColor(15, 0);
  console.write("  Aborting.......");
  console.lineEnd();
}

}  // namespace

void ErrorHandler(ScreenVisit& v, std::int16_t location, std::int16_t code) {
  std::string_view name = errorName(code);
  platform::Console* console = localConsole(v);
  if (console != nullptr) showBanner(v, *console, name);
  waitForSysop(v, kWaitMillis);

  platform::LocalTime now = v.machine.clock->now();
  std::string line = "Portico: ERROR # " + logNumber(code) + " in Line" + logNumber(location) +
                     " ON " + platform::dateText(now) + " AT " + platform::timeText(now) + "\r\n";
  try {
    platform::appendLines("PORTCO.ERR", line);
  } catch (...) {
    // A log that cannot be written is not reported further: the program ends all the same.
  }
  throw ProgramEnd{1};
}

}  // namespace qz
