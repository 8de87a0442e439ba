// The two standard pauses between screens, for ANSI and for plain callers.
#pragma once

#include "door/get_input.h"

namespace qz {

struct Visit;

// " Press <ENTER> to Continue " and a wait for any key; the key is the
// result.
InputResult PressEnter(Visit& v);
// The same offering E to stop; the caller tests the result's text,
// upper-cased, for "E".
InputResult PressEnterOrExit(Visit& v);

}  // namespace qz
