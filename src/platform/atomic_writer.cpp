#include "platform/atomic_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>

#include "platform/files.h"
#include "platform/runtime_error.h"

namespace qz::platform {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;
// A large rewrite has the disk start on each stretch of this size as soon as it is written, so
// that the fsync before the rename has little left to wait for.
constexpr off_t kWriteBehind = 4 << 20;

// Several rewrites may be open at once in one process; each needs its own temporary name.
std::atomic<unsigned> tempCounter{0};

}  // namespace

AtomicWriter::AtomicWriter(const std::string& name) : name_(name), path_(resolvePath(name)) {
  std::size_t slash = path_.rfind('/');
  std::string dir = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
  temp_ =
      dir + ".qzlotto-" + std::to_string(::getpid()) + "-" + std::to_string(++tempCounter) + ".tmp";
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    int err = errno;
    throwFileError(err, name_);
  }
  buffer_.resize(kBufferSize);
}

AtomicWriter::~AtomicWriter() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(temp_.c_str());
  }
}

void AtomicWriter::writeThrough(std::string_view bytes) {
  if (fd_ < 0) throw RuntimeError{kErrBadFileNumber, 0, name_};
  while (!bytes.empty()) {
    if (used_ == buffer_.size()) flush();
    const std::size_t n = std::min(bytes.size(), buffer_.size() - used_);
    std::copy_n(bytes.begin(), n, buffer_.data() + used_);
    used_ += n;
    bytes.remove_prefix(n);
  }
}

void AtomicWriter::flush() {
  std::string_view rest(buffer_.data(), used_);
  while (!rest.empty()) {
    ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      throwFileError(err, name_);
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
    written_ += n;
  }
  used_ = 0;
  if (written_ - startedTo_ >= kWriteBehind) {
    // Only a hint: where the call is not supported, the fsync does all the work.
    ::sync_file_range(fd_, startedTo_, written_ - startedTo_, SYNC_FILE_RANGE_WRITE);
    startedTo_ = written_;
  }
}

void AtomicWriter::commit() {
  if (fd_ < 0) throw RuntimeError{kErrBadFileNumber, 0, name_};
  flush();
  if (::fsync(fd_) != 0 && errno != EINVAL) {
    int err = errno;
    throwFileError(err, name_);
  }
  ::close(fd_);
  fd_ = -1;
  buffer_ = {};
  struct stat st {};
  if (::stat(path_.c_str(), &st) == 0) ::chmod(temp_.c_str(), st.st_mode & 07777);
  if (::rename(temp_.c_str(), path_.c_str()) != 0) {
    int err = errno;
    ::unlink(temp_.c_str());
    throwFileError(err, name_);
  }
}

}  // namespace qz::platform
