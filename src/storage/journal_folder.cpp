/*
 * Builds paths inside the journal folder, relative to the current directory, and takes the folder
 * away when a run is done with it.
 */
#include "storage/journal_folder.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "system/runtime_error.h"

namespace qz::platform::journal {

std::string inJournal(const std::string& leaf) {
  return std::string(kJournalFolder) + "/" + leaf;
}

std::string stagedName(int n, const char* suffix) {
  return inJournal(std::to_string(n) + suffix);
}

namespace {

std::string removed(const char* folder) {
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  // remove_all counts a folder that is already gone as success, so that gives the empty answer
  // too.
  if (!ec) return {};
  return std::string(folder) + " (" + std::string(errorName(errorCodeForErrno(ec.value()))) + ")";
}

}  // namespace

std::string dropJournalFolder() {
  std::error_code ignored;
  // A done folder that still holds files would make the rename below fail.
  std::filesystem::remove_all(kDoneFolder, ignored);
  if (::rename(kJournalFolder, kDoneFolder) != 0) {
    ::unlink(inJournal(kListName).c_str());
    return removed(kJournalFolder);
  }
  return removed(kDoneFolder);
}

}  // namespace qz::platform::journal
