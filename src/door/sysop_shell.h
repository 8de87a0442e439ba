// The sysop's shell (F5): the caller is told, the sysop gets an interactive command interpreter
// on the console, and both screens are repainted afterwards.
#pragma once

namespace qz {

struct Visit;

void SysopShell(Visit& v);

}  // namespace qz
