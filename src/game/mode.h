// The program's five modes, chosen by its whole command line.
#pragma once

#include <string>

namespace qz::game {

// WatchUsage: the first word is WATCH or WHO, but what follows is not a node number (1 to 99999)
// after WATCH, or is anything after WHO.
enum class Mode { Utility, Lotto, Watch, Who, WatchUsage, Door };

// The command line as the door sees it: the arguments joined by single blanks.
std::string commandLineOf(int argc, const char* const* argv);

// Leading blanks removed, a to z upper-cased, compared whole with "UTILITY" and "LOTTO"; a first
// word "WHO" or "WATCH" is the sysop's console (WHO alone, WATCH alone or followed by one blank
// and a node number) or its usage; anything else (the empty line, or UTILITY or LOTTO among other
// words) is a door visit.
Mode chooseMode(const std::string& commandLine);

// The node a WATCH line names; 0 when it names none.
int watchedNode(const std::string& commandLine);

}  // namespace qz::game
