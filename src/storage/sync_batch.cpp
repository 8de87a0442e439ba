/*
 * Keeps files and folders in one list and flushes them in the order they were added. A file is
 * held by its descriptor and a folder by its path with -1, which is how run() tells them apart.
 * Failures are gathered rather than thrown at once, so one bad entry doesn't keep the rest from
 * the disk.
 */
#include "storage/sync_batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "system/runtime_error.h"

namespace qz::platform::journal {

void SyncBatch::add(int fd, const std::string& name) {
  entries_.push_back({.fd = fd, .name = name, .bulletin = -1});
}

int SyncBatch::adopt(UniqueFd fd, const std::string& name, int bulletin) {
  // Read before ownership moves into the entry; the caller only borrows this number and must not
  // close it.
  const int raw = fd.get();
  entries_.push_back({.fd = raw, .name = name, .bulletin = bulletin, .owned = std::move(fd)});
  return raw;
}

void SyncBatch::addFolder(const std::string& path, int bulletin) {
  struct stat st {};
  const bool known = ::stat(path.c_str(), &st) == 0;
  for (const Entry& e : entries_) {
    // The first entry of a folder wins and keeps its bulletin index. A path that stat cannot read
    // is matched by its text alone.
    if (e.fd < 0 && (e.name == path || (known && e.dev == st.st_dev && e.ino == st.st_ino))) {
      return;
    }
  }
  entries_.push_back({.fd = -1,
                      .name = path,
                      .bulletin = bulletin,
                      .dev = known ? st.st_dev : 0,
                      .ino = known ? st.st_ino : 0});
}

std::vector<SyncBatch::Failure> SyncBatch::run() {
  for (const Entry& e : entries_) {
    if (e.fd >= 0) ::sync_file_range(e.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  }
  std::vector<Failure> failed;
  for (const Entry& e : entries_) {
    UniqueFd folder;
    if (e.fd < 0) folder.reset(::open(e.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const int fd = e.fd >= 0 ? e.fd : folder.get();
    const int synced = fd >= 0 ? ::fsync(fd) : -1;
    const int err = errno;
    // EINVAL is what fsync gives for something that cannot be synced, such as a pipe, so it
    // doesn't count as a failure.
    if (synced != 0 && err != EINVAL) failed.push_back({e.name, err, e.bulletin});
  }
  return failed;
}

void SyncBatch::runOrThrow() {
  const auto failed = run();
  if (!failed.empty()) throwFileError(failed.front().err, failed.front().name);
}

}  // namespace qz::platform::journal
