// The program's five modes, chosen by its whole command line.
#pragma once

#include <string>

namespace qz::game {

enum class Mode { Utility, Lotto, Watch, Who, Door };

// The command line as the door sees it: the arguments joined by single blanks.
std::string commandLineOf(int argc, const char* const* argv);

// Leading blanks removed, a to z upper-cased, compared whole with "UTILITY", "LOTTO" and "WHO",
// and with "WATCH" alone or followed by one blank and a node number; anything else (the empty
// line, or one of the words among others) is a door visit.
Mode chooseMode(const std::string& commandLine);

// The node a WATCH line names; 0 when it names none.
int watchedNode(const std::string& commandLine);

}  // namespace qz::game
