// The journal folder's layout: where a run's staged files, its list and its marks are kept, and
// how the folder goes once the run is done with it.
#pragma once

#include <string>
#include <string_view>

namespace qz::platform {

inline constexpr const char* kJournalFolder = ".qzlotto-journal";

namespace journal {

// The folder a finished journal is renamed to before it is removed.
inline constexpr const char* kDoneFolder = ".qzlotto-journal.done";
// The start of the name of the empty file that names the run.
inline constexpr std::string_view kRunPrefix = "run ";
// The list of changes, and the mark of a run that failed after its commit point.
inline constexpr const char* kListName = "journal";
inline constexpr const char* kAbortedMark = "aborted";

// `leaf` inside the journal folder.
std::string inJournal(const std::string& leaf);
// A staged file of change `n`: <n>.new, <n>.old or <n>.keep.
std::string stagedName(int n, const char* suffix);

// Removes the journal folder, in one rename first, so that what is left of it is never taken
// for a journal (when the rename fails, its list goes first). What could not be removed, as
// "folder (reason)"; empty when the folder is gone. Whoever takes the game lock next removes
// what is left.
std::string dropJournalFolder();

}  // namespace journal
}  // namespace qz::platform
