/*
 * Wraps the system calls the journal works through and turns a failed one into a RuntimeError by
 * way of fail(). As fail() reads errno, it has to be called straight after the failing call.
 * Copies and checksums go through a 64 KiB buffer, whatever the size of the file. exists(),
 * writable() and sameChecksum() answer false where the others throw.
 */
#include "storage/journal_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <vector>

#include "storage/checksum.h"
#include "storage/files.h"
#include "system/runtime_error.h"

namespace qz::platform::journal {

void fail(const std::string& name) {
  const int err = errno;
  throwFileError(err, name);
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // A slash at index 0 is kept, as cutting before it would leave an empty path: "/a" gives "/",
  // while "b/a" gives "b".
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool writable(const std::string& path) {
  // AT_EACCESS judges by the effective user and group; without it the real ones would count.
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool sameChecksum(const std::string& path, std::uint64_t size, std::uint64_t sum) {
  try {
    return checksumMatches(path, size, sum);
  } catch (const RuntimeError&) {
    return false;  // not a regular file, or not to be read: not the same
  }
}

bool checksumMatches(const std::string& path, std::uint64_t size, std::uint64_t sum) {
  const UniqueFd fd = openRegularFile(path, path);
  if (!fd) return false;
  Checksum checksum;
  std::vector<char> chunk(1 << 16);
  for (std::int64_t at = 0;;) {
    const std::size_t n = readAt(fd.get(), chunk.data(), chunk.size(), at, path);
    // Size and checksum are judged at the end of the file, so an empty file matches a size of 0.
    if (n == 0) return checksum.size() == size && checksum.value() == sum;
    checksum.add(std::string_view(chunk.data(), n));
    at += static_cast<std::int64_t>(n);
  }
}

UniqueFd openOrFail(const std::string& path, int flags, const std::string& name, mode_t mode) {
  UniqueFd fd(::open(path.c_str(), flags | O_CLOEXEC, mode));
  if (!fd) fail(name);
  return fd;
}

void copyInto(const std::string& from, int to, std::int64_t offset, const std::string& name) {
  const UniqueFd in = openRegularFile(from, name);
  if (!in) throw RuntimeError{kErrFileNotFound, 0, name};
  std::vector<char> chunk(1 << 16);
  std::int64_t at = 0;
  for (;;) {
    const ssize_t n = ::pread(in.get(), chunk.data(), chunk.size(), at);
    // A read interrupted by a signal is tried again at the same offset.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(name);
    if (n == 0) break;
    // With an offset of 500, a second piece after a full first one lands at 500 + 65536 = 66036.
    writeAllAt(to, std::string_view(chunk.data(), static_cast<std::size_t>(n)), offset + at, name);
    at += n;
  }
}

void truncateTo(int fd, std::uint64_t size, const std::string& name) {
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0) fail(name);
}

void renameOrFail(const std::string& from, const std::string& to, const std::string& name) {
  if (::rename(from.c_str(), to.c_str()) != 0) fail(name);
}

void unlinkIfThere(const std::string& path, const std::string& name) {
  // A file already gone counts as deleted, which lets a delete be repeated.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) fail(name);
}

}  // namespace qz::platform::journal
