#include "dropfile/drop_file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "dropfile/require_drop_file.h"
#include "storage/files.h"
#include "system/runtime_error.h"
#include "system/unique_fd.h"

namespace qz::dropfile {

namespace {

[[noreturn]] void fail(int err, const std::string& path, i16 location) {
  std::int16_t code = err != 0 ? errorCodeForErrno(err) : std::int16_t{kErrFileNotFound};
  throw RuntimeError{code, location, path};
}

// What a path holds when it is not a regular file, as the sysop is told.
std::string whatItIs(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// The file opened with `flags`, following links; anything but a regular file is refused before
// a byte is read or written. O_NONBLOCK: opening a FIFO never waits for a writer.
platform::UniqueFd openRegular(const std::string& path, int flags, i16 location) {
  errno = 0;
  platform::UniqueFd fd(
      ::open(platform::resolvePath(path).c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) fail(errno, path, location);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) fail(errno, path, location);
  if (!S_ISREG(st.st_mode)) {
    // Read: refused by what it is. Written: it was a file when it was read.
    if ((flags & O_ACCMODE) != O_RDONLY) throw RuntimeError{kErrPathFileAccess, location, path};
    throw DropFileRefusal{kErrPathFileAccess, whatItIs(st.st_mode) + ", not a file", path};
  }
  return fd;
}

// The bytes written over the file's own from `offset`, and with `cut` the file cut to end with
// them; synced before it is closed.
void writeInPlace(const std::string& path, std::uint64_t offset, std::string_view bytes,
                  i16 location, bool cut) {
  const platform::UniqueFd fd = openRegular(path, O_WRONLY, location);
  // A text that grows the file has its room taken first: a full disk then stops the write before
  // any byte of the old text is changed, rather than part way through it.
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) fail(errno, path, location);
  const auto end = static_cast<off_t>(offset + bytes.size());
  if (end > st.st_size) {
    const int err = ::posix_fallocate(fd.get(), st.st_size, end - st.st_size);
    // A file system that cannot take room ahead is written as it stands.
    if (err != 0 && err != EOPNOTSUPP && err != EINVAL) fail(err, path, location);
  }
  try {
    platform::writeAllAt(fd.get(), bytes, static_cast<std::int64_t>(offset), path);
  } catch (RuntimeError& e) {
    e.location = location;
    throw;
  }
  if ((cut && ::ftruncate(fd.get(), end) != 0) || ::fsync(fd.get()) != 0) {
    fail(errno, path, location);
  }
}

}  // namespace

std::string readDropBytes(const std::string& path, std::uint64_t offset, std::size_t count,
                          i16 location) {
  const platform::UniqueFd fd = openRegular(path, O_RDONLY, location);
  // Read a piece at a time: a buffer of the whole count, zeroed, would cost more than the file.
  std::string bytes;
  char piece[16384];
  while (bytes.size() < count) {
    const ssize_t n = ::pread(fd.get(), piece, std::min(sizeof piece, count - bytes.size()),
                              static_cast<off_t>(offset + bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno, path, location);
    if (n == 0) break;
    bytes.append(piece, static_cast<std::size_t>(n));
  }
  return bytes;
}

std::string readDropText(const std::string& path, i16 location) {
  std::string bytes = readDropBytes(path, 0, kMaxDropTextBytes + 1, location);
  if (bytes.size() > kMaxDropTextBytes) {
    throw DropFileRefusal{
        kErrPathFileAccess,
        "larger than " + std::to_string(kMaxDropTextBytes / 1024) + " KiB, no drop file is", path};
  }
  if (platform::textPart(bytes).find('\0') != std::string_view::npos) {
    throw DropFileRefusal{kErrPathFileAccess, "holds NUL bytes, not a text file", path};
  }
  return bytes;
}

std::string openTextDropFile(CallerRecord& r, DropFileKind kind, i16 location,
                             DropFileReporter* reporter) {
  r.dropFileKind = kind;
  requireDropFile(r.dropFilePath, location, reporter);
  return readDropText(r.dropFilePath, location);
}

void rewriteDropFile(const std::string& path, std::string_view bytes, i16 location) {
  writeInPlace(path, 0, bytes, location, true);
}

void writeDropBytesAt(const std::string& path, std::uint64_t offset, std::string_view bytes,
                      i16 location) {
  writeInPlace(path, offset, bytes, location, false);
}

}  // namespace qz::dropfile
