#include "storage/journal_steps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "storage/files.h"
#include "storage/journal_folder.h"
#include "storage/journal_io.h"
#include "storage/sync_batch.h"
#include "system/runtime_error.h"

namespace qz::platform::journal {

namespace {

// A bulletin gets `source` whole: beside it and renamed over it, or written over it in place.
void writeBulletin(const Step& s, const std::string& source, std::uint64_t size, SyncBatch& sync,
                   int tag = -1) {
  if (s.inPlace) {
    // O_NONBLOCK: a FIFO put in the bulletin's place fails to open rather than waits.
    const int fd = sync.adopt(openOrFail(s.path, O_WRONLY | O_NONBLOCK, s.path), s.path, tag);
    copyInto(source, fd, 0, s.path);
    truncateTo(fd, size, s.path);
    return;
  }
  const int fd = sync.adopt(openOrFail(s.temp, O_WRONLY | O_CREAT | O_TRUNC, s.path), s.path, tag);
  try {
    if (s.hadOld && ::fchmod(fd, s.mode) != 0) fail(s.path);
    copyInto(source, fd, 0, s.path);
    renameOrFail(s.temp, s.path, s.path);
  } catch (...) {
    ::unlink(s.temp.c_str());
    throw;
  }
  sync.addFolder(folderOf(s.path), tag);
}

// Puts one step in place. A replaced file's staged copy that is gone was put in place by a run
// that was killed; in the run that staged it, it is a file that vanished.
void putStep(const Step& s, bool recovering, SyncBatch& sync, int tag) {
  switch (s.kind) {
    case Kind::Replace: {
      const std::string staged = stagedName(s.n, ".new");
      if (recovering && !exists(staged)) {
        sync.addFolder(folderOf(s.path));
        return;
      }
      renameOrFail(staged, s.path, s.path);
      sync.addFolder(folderOf(s.path));
      return;
    }
    case Kind::Remove:
      unlinkIfThere(s.path, s.path);
      sync.addFolder(folderOf(s.path));
      return;
    case Kind::Append: {
      // It was there when staged.
      const int fd = sync.adopt(openOrFail(s.path, O_WRONLY | O_NONBLOCK, s.path), s.path);
      copyInto(stagedName(s.n, ".new"), fd, s.position, s.path);
      truncateTo(fd, static_cast<std::uint64_t>(s.position) + s.size, s.path);
      return;
    }
    case Kind::Bulletin:
      if (!s.temp.empty()) ::unlink(s.temp.c_str());  // a killed run's, half written
      if (!sameChecksum(s.path, s.size, s.sum)) {
        writeBulletin(s, stagedName(s.n, ".new"), s.size, sync, tag);
      }
      return;
  }
}

void undoStep(const Step& s, SyncBatch& sync) {
  switch (s.kind) {
    case Kind::Replace:
    case Kind::Remove: {
      const std::string old = stagedName(s.n, ".old");
      if (exists(old)) {
        renameOrFail(old, s.path, s.path);
      } else if (!s.hadOld) {
        unlinkIfThere(s.path, s.path);
      }
      sync.addFolder(folderOf(s.path));
      return;
    }
    case Kind::Append: {
      UniqueFd file(::open(s.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
      if (!file && errno == ENOENT) return;
      if (!file) fail(s.path);
      const int fd = sync.adopt(std::move(file), s.path);
      writeAllAt(fd, std::string(s.suffixSize, kCtrlZ), s.position, s.path);
      truncateTo(fd, static_cast<std::uint64_t>(s.position) + s.suffixSize, s.path);
      return;
    }
    case Kind::Bulletin:
      if (!s.temp.empty()) ::unlink(s.temp.c_str());
      if (s.hadOld) {
        if (!sameChecksum(s.path, s.keepSize, s.keepSum)) {
          writeBulletin(s, stagedName(s.n, ".keep"), s.keepSize, sync);
        }
      } else {
        unlinkIfThere(s.path, s.path);
        sync.addFolder(folderOf(s.path));
      }
      return;
  }
}

// A bulletin that could not be written is put back as it was, when that can be done.
void restoreBulletin(const Step& s) {
  try {
    SyncBatch sync;
    undoStep(s, sync);
    sync.runOrThrow();
  } catch (const RuntimeError&) {
    // As good as it gets: the failure is reported.
  }
}

std::string failureOf(const Step& s, int err) {
  return s.path + " (" + std::string(errorName(errorCodeForErrno(err))) + ")";
}

}  // namespace

void putInPlace(const std::vector<Step>& steps, bool recovering,
                std::vector<std::string>& bulletinFailures, std::size_t& reached) {
  SyncBatch sync;
  for (reached = 0; reached < steps.size(); ++reached) {
    const Step& s = steps[reached];
    if (s.kind != Kind::Bulletin) {
      putStep(s, recovering, sync, -1);
      continue;
    }
    try {
      putStep(s, recovering, sync, static_cast<int>(reached));
    } catch (const RuntimeError& error) {
      bulletinFailures.push_back(s.path + " (" + std::string(errorName(error.code)) + ")");
      if (s.inPlace) restoreBulletin(s);  // else untouched: its rename is its last step
    }
  }
  const auto failed = sync.run();
  for (const auto& f : failed) {
    if (f.bulletin < 0) throwFileError(f.err, f.name);
  }
  for (const auto& f : failed) {
    const Step& s = steps[static_cast<std::size_t>(f.bulletin)];
    const std::string note = failureOf(s, f.err);
    if (std::find(bulletinFailures.begin(), bulletinFailures.end(), note) !=
        bulletinFailures.end()) {
      continue;  // its file and its folder
    }
    bulletinFailures.push_back(note);
    restoreBulletin(s);
  }
}

void undoUpTo(const std::vector<Step>& steps, std::size_t failed) {
  SyncBatch sync;
  for (std::size_t i = std::min(failed + 1, steps.size()); i-- > 0;) {
    if (i < failed) {
      undoStep(steps[i], sync);
      continue;
    }
    try {
      undoStep(steps[i], sync);
    } catch (const RuntimeError&) {
      // Whatever stopped it stops this too: then it had not begun.
    }
  }
  sync.runOrThrow();
}

bool stagedWhole(const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    if (s.kind == Kind::Remove) continue;
    const std::string staged = stagedName(s.n, ".new");
    const bool whole = exists(staged)
                           ? checksumMatches(staged, s.size, s.sum)
                           : s.kind == Kind::Replace && checksumMatches(s.path, s.size, s.sum);
    if (!whole) return false;
    if (s.kind == Kind::Bulletin && s.hadOld &&
        !checksumMatches(stagedName(s.n, ".keep"), s.keepSize, s.keepSum)) {
      return false;
    }
  }
  return true;
}

}  // namespace qz::platform::journal
