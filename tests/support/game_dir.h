// A game directory ready for a caller's visit: the default screens, settings of high number 49
// and five tickets a day, 41 visits, 100 tickets and 3 big winners so far, a last drawing, and a
// qzlotto.cfg naming DOOR.SYS.
#pragma once

#include <string>

#include "support/temp_dir.h"

namespace qz::test {

void writeGameDirectory(const TempDir& dir);

// A 52-line DOOR.SYS for `name` with 60 minutes left; `line1` names the port.
std::string doorSysFor(const std::string& name, const std::string& line1);

}  // namespace qz::test
