// Files and folders to be on the disk together: the disk is asked to start on all of them
// before the first wait, so the waits overlap instead of adding up. An entry may belong to a
// bulletin (its step's index), whose failure is the bulletin's alone.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "system/unique_fd.h"

namespace qz::platform::journal {

class SyncBatch {
 public:
  struct Failure {
    std::string name;
    int err;
    int bulletin;
  };

  SyncBatch() = default;
  SyncBatch(const SyncBatch&) = delete;
  SyncBatch& operator=(const SyncBatch&) = delete;

  // A file open elsewhere, which stays open there.
  void add(int fd, const std::string& name);
  // A file the batch holds open until it goes; the descriptor, to write through meanwhile.
  int adopt(UniqueFd fd, const std::string& name, int bulletin = -1);
  // A folder once, however it is named: a bulletin in the game directory is synced with it.
  void addFolder(const std::string& path, int bulletin = -1);

  // Syncs every entry; the ones that failed.
  std::vector<Failure> run();
  // The same; throws RuntimeError naming the first that failed.
  void runOrThrow();

 private:
  struct Entry {
    int fd;  // -1 for a folder
    std::string name;
    int bulletin;
    dev_t dev = 0;  // of a folder
    ino_t ino = 0;
    UniqueFd owned{};  // the file's descriptor, when the batch holds it
  };
  std::vector<Entry> entries_;
};

}  // namespace qz::platform::journal
