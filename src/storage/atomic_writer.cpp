/*
 * Builds a file's new contents under a temporary name and renames it over the old file. The
 * constructor opens the temporary file, commit() may succeed once, after the last write, and the
 * destructor removes what was not committed.
 */
#include "storage/atomic_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>

#include "storage/files.h"
#include "system/runtime_error.h"

namespace qz::platform {

namespace {

// Several rewrites may be open at once in one process; each needs its own temporary name.
std::atomic<unsigned> tempCounter{0};

}  // namespace

// Staying in the target's directory keeps the rename within one file system, which rename() needs.
std::string temporaryNameBeside(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  return dir + ".qzlotto-" + std::to_string(::getpid()) + "-" + std::to_string(++tempCounter) +
         ".tmp";
}

UniqueFd AtomicWriter::openTemporary(const std::string& temp, const std::string& name) {
  UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd) {
    const int err = errno;
    throwFileError(err, name);
  }
  return fd;
}

AtomicWriter::AtomicWriter(const std::string& name)
    : name_(name),
      path_(resolvePath(name)),
      temp_(temporaryNameBeside(path_)),
      out_(openTemporary(temp_, name), name) {}

AtomicWriter::~AtomicWriter() {
  if (!committed_) ::unlink(temp_.c_str());
}

void AtomicWriter::commit() {
  if (out_.finished()) throw RuntimeError{kErrBadFileNumber, 0, name_};
  out_.finish();
  // The sync comes before the rename, so the real name does not point at contents still unwritten.
  // EINVAL means the descriptor cannot be synced, and is accepted.
  if (::fsync(out_.fd()) != 0 && errno != EINVAL) {
    const int err = errno;
    throwFileError(err, name_);
  }
  struct stat st {};
  if (::stat(path_.c_str(), &st) == 0) ::fchmod(out_.fd(), st.st_mode & 07777);
  if (::rename(temp_.c_str(), path_.c_str()) != 0) {
    const int err = errno;
    throwFileError(err, name_);
  }
  // Set last: after any earlier failure the destructor still unlinks the temporary file.
  committed_ = true;
}

}  // namespace qz::platform
