#include "storage/journal_folder.h"

#include <cstdio>
#include <filesystem>

namespace qz::platform::journal {

std::string inJournal(const std::string& leaf) {
  return std::string(kJournalFolder) + "/" + leaf;
}

std::string stagedName(int n, const char* suffix) {
  return inJournal(std::to_string(n) + suffix);
}

void dropJournalFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(kDoneFolder, ignored);
  if (::rename(kJournalFolder, kDoneFolder) != 0) {
    std::filesystem::remove_all(kJournalFolder, ignored);
  }
  std::filesystem::remove_all(kDoneFolder, ignored);
}

}  // namespace qz::platform::journal
