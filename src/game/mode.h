// The program's three modes, chosen by its whole command line.
#pragma once

#include <string>

namespace qz::game {

enum class Mode { Utility, Lotto, Door };

// The command line as the door sees it: the arguments joined by single blanks.
std::string commandLineOf(int argc, const char* const* argv);

// Leading blanks removed, a to z upper-cased, compared whole with "UTILITY" and "LOTTO";
// anything else (the empty line, or one of the words among others) is a door visit.
Mode chooseMode(const std::string& commandLine);

}  // namespace qz::game
