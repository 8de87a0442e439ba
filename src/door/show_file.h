// Shows a screen file: an ANSI screen as one block, a plain file line by line with a pause every
// 21 lines.
#pragma once

#include <string>

#include "caller/caller_record.h"

namespace qz {

struct Visit;

// `path` is trimmed and found without regard to case; a missing file reports "File not found!".
// mode 1 clears both screens first, 0 only homes the cursor, 2 places the lines through Display.
// pauseAtEnd 1 waits with PressEnter after the last line.
void ShowFile(Visit& v, const std::string& path, i16 pauseAtEnd, i16 mode);

}  // namespace qz
