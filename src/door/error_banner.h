// The framework's own "ERROR!" banner on the local console, for the failures of start-up and
// exit that end without the error handler.
#pragma once

#include <string_view>

namespace qz {

struct Visit;

// Beep, clear the console, the big "ERROR!" at row 8, column 20 in blinking bright white on
// red, and `message` at row 20, column 20.
void showErrorBanner(Visit& v, std::string_view message);

}  // namespace qz
