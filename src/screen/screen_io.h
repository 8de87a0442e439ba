// Where the screen layer's output goes: the caller's line and the local console of the visit's
// machine.
#pragma once

#include <string_view>

namespace qz::platform {
class Console;
}

namespace qz {

struct ScreenVisit;

// The local console, or nullptr when the machine has none.
platform::Console* localConsole(ScreenVisit& v);
// Sends to the caller's line unless the visit is local; to a UTF-8 caller as UTF-8.
void sendToCaller(ScreenVisit& v, std::string_view bytes);
// True when the sysop's local display is on and there is a console to show it.
bool localDisplayOn(ScreenVisit& v);

}  // namespace qz
