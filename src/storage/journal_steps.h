// The steps of a committed journal put in place, and undone. Every step can be repeated (a
// recovery puts in place again what a killed run had begun) and each can be undone from what the
// journal kept: a second name of each replaced or deleted file, the old length of each appended
// one, a copy of each bulletin.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "storage/journal_list.h"

namespace qz::platform::journal {

// Every step in place, in order (the bulletins last), and then on the disk in one batch. A
// bulletin that fails is noted in `bulletinFailures` and put back; any other failure throws,
// `reached` then telling which step failed (steps.size() when it was the sync). When
// `recovering`, a replaced file whose staged copy is gone was put in place by the killed run.
void putInPlace(const std::vector<Step>& steps, bool recovering,
                std::vector<std::string>& bulletinFailures, std::size_t& reached);

// Puts back the steps before `failed`, and the one that failed as far as it goes (it may not
// have begun).
void undoUpTo(const std::vector<Step>& steps, std::size_t failed);

// Whether every staged file is on the disk whole: true only when the commit point was reached.
// A replaced file's staged copy may already be in place. One that cannot be read throws
// RuntimeError: the journal is then left for a later holder of the lock.
bool stagedWhole(const std::vector<Step>& steps);

}  // namespace qz::platform::journal
