// What taking the game lock does first: a journal that a killed run left is finished when the
// run had reached its commit point, undone when it had failed after it, and dropped otherwise.
#pragma once

#include <string>

namespace qz::platform {

// Finishes or undoes the journal a killed run left, and removes it. The line that says which
// (empty when there was none).
std::string recoverJournal();

}  // namespace qz::platform
