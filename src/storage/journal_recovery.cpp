/*
 * Settles a journal folder found in the current directory and returns the line that tells of it. A
 * list that does not parse, or staged files that do not match it, mean the run had not committed,
 * and the folder is dropped. Otherwise the aborted mark decides between undoing the steps and
 * carrying them out again. The folder is removed last, so a recovery that is killed or throws
 * midway leaves it for the next one.
 */
#include "storage/journal_recovery.h"

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <vector>

#include "storage/files.h"
#include "storage/journal_folder.h"
#include "storage/journal_list.h"
#include "storage/journal_steps.h"
#include "system/runtime_error.h"

namespace qz::platform {

namespace {

// A list that cannot be read is not a missing list: taking it for one would drop a committed
// journal half put in place.
std::string readOrEmpty(const std::string& path) {
  return regularFileThere(path) ? readFile(path) : std::string();
}

}  // namespace

std::string recoverJournal() {
  using namespace journal;
  std::error_code ignored;
  std::filesystem::remove_all(kDoneFolder, ignored);
  struct stat st {};
  if (::lstat(kJournalFolder, &st) != 0) return {};
  std::string run;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(kJournalFolder, ec)) {
    const std::string name = entry.path().filename().string();
    // The run's name is taken from the folder first, as the list may not parse.
    if (name.starts_with(kRunPrefix)) unescaped(name.substr(kRunPrefix.size()), run);
  }
  std::vector<Step> steps;
  const bool listed = parseList(readOrEmpty(inJournal(kListName)), run, steps);
  if (run.empty()) run = "run";
  const std::string head = "the " + run + " was interrupted";
  if (!listed || !stagedWhole(steps)) {
    dropJournalFolder();
    return head + " before its changes were made: none of them is kept";
  }
  if (::lstat(inJournal(kAbortedMark).c_str(), &st) == 0) {
    // Passing the size means no step counts as the one that failed, so an error in undoing any of
    // them is thrown.
    undoUpTo(steps, steps.size());
    dropJournalFolder();
    return head + " after a failure: its changes are undone";
  }
  std::vector<std::string> failed;
  std::size_t reached = 0;
  putInPlace(steps, true, failed, reached);
  dropJournalFolder();
  std::string line = head + ": its changes are now complete";
  for (std::size_t i = 0; i < failed.size(); ++i) {
    line += (i == 0 ? "; bulletin not written: " : ", ") + failed[i];
  }
  return line;
}

}  // namespace qz::platform
