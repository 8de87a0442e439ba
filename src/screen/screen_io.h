// Where the screen layer's output goes: the caller's line and the local console of the
// installed platform.
#pragma once

#include <string_view>

namespace qz::platform {
class Console;
}

namespace qz {

// The local console, or nullptr when the platform has none.
platform::Console* localConsole();
// Sends to the caller's line unless the visit is local; to a UTF-8 caller as UTF-8.
void sendToCaller(std::string_view bytes);
// True when the sysop's local display is on and there is a console to show it.
bool localDisplayOn();

}  // namespace qz
