/*
 * Turns game file names into paths on a case-sensitive disk, then reads, appends to or deletes the
 * files behind them. The readers go through openRegularFile, which gets the resolved path to open
 * and the caller's spelling for error messages. An append is planned by appendPlanFor from the
 * bytes at the end of the file and carried out by writeAllAt. LineReader keeps a sliding window
 * over its file, which fill() shifts, grows and refills. Nothing here takes a lock: a caller that
 * changes files must hold the game lock, since a resolved path or an append position can otherwise
 * go stale before it is used.
 */
#include "storage/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "storage/atomic_writer.h"
#include "system/runtime_error.h"
#include "system/unique_fd.h"

namespace qz::platform {

namespace {

// What a LineReader reads at a time at first (more when a line is longer).
constexpr std::size_t kLineReaderChunk = 1 << 16;

// lstat does not follow a link, so a symbolic link counts as present even when its target is
// missing.
bool pathExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `component` without regard to case, if there is one.
std::string findCaseless(const std::string& dir, const std::string& component) {
  DIR* handle = ::opendir(dir.empty() ? "." : dir.c_str());
  if (handle == nullptr) return {};
  std::string found;
  while (dirent* entry = ::readdir(handle)) {
    // Where several entries differ only in case, the first one readdir gives wins. The name is
    // copied out because the entry does not outlive the handle.
    if (::strcasecmp(entry->d_name, component.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(handle);
  return found;
}

}  // namespace

// Builds the path left to right, looking up each component in the part already resolved. With
// DATA/X.TXT on disk, "Data/x.txt" first becomes "DATA", found in ".", then "DATA/X.TXT". After a
// component without a match, the folder searched next does not exist, so the rest stays as
// spelled.
std::string resolvePath(const std::string& name) {
  if (name.empty() || pathExists(name)) return name;
  std::string result = name.front() == '/' ? "/" : "";
  std::size_t start = name.front() == '/' ? 1 : 0;
  // A name ending in a slash makes start equal to the size; that last round finds an empty
  // component and leaves through the break.
  while (start <= name.size()) {
    std::size_t slash = name.find('/', start);
    std::string component =
        name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!component.empty()) {
      std::string candidate = result + component;
      if (!pathExists(candidate)) {
        std::string match = findCaseless(result, component);
        if (!match.empty()) candidate = result + match;
      }
      result = candidate;
    }
    if (slash == std::string::npos) break;
    result += '/';
    start = slash + 1;
  }
  return result;
}

// Any failure of stat gives false here, a refused access included; regularFileThere is the one
// that tells these cases apart.
bool fileExists(const std::string& name) {
  struct stat st {};
  return !name.empty() && ::stat(resolvePath(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool regularFileThere(const std::string& name) {
  struct stat st {};
  if (::stat(resolvePath(name).c_str(), &st) != 0) {
    const int err = errno;
    if (err == ENOENT) return false;
    throwFileError(err, name);
  }
  if (!S_ISREG(st.st_mode)) throwNotRegularFile(name);
  return true;
}

void throwNotRegularFile(const std::string& name) {
  throw RuntimeError{kErrPathFileAccess, 0, name + " (not a regular file)"};
}

UniqueFd openRegularFile(const std::string& path, const std::string& name) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) {
    const int err = errno;
    if (err == ENOENT) return fd;
    throwFileError(err, name);
  }
  struct stat st {};
  // The type is checked on the descriptor, not the path, so the answer holds for the very file
  // that was opened even if the name is changed meanwhile.
  if (::fstat(fd.get(), &st) != 0) {
    const int err = errno;
    throwFileError(err, name);
  }
  if (!S_ISREG(st.st_mode)) throwNotRegularFile(name);
  return fd;
}

UniqueFd openForReading(const std::string& name) {
  UniqueFd fd = openRegularFile(resolvePath(name), name);
  if (!fd) throw RuntimeError{kErrFileNotFound, 0, name};
  return fd;
}

// pread leaves the descriptor's own offset alone, so one descriptor can serve reads at several
// places. A count below `size` is not an error; callers go on until they get 0.
std::size_t readAt(int fd, char* into, std::size_t size, std::int64_t offset,
                   const std::string& name) {
  for (;;) {
    const ssize_t n = ::pread(fd, into, size, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    int err = errno;
    throwFileError(err, name);
  }
}

std::string readFile(const std::string& name) {
  const UniqueFd fd = openForReading(name);
  std::string bytes;
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      throwFileError(err, name);
    }
    if (n == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return bytes;
}

std::string_view textPart(std::string_view bytes) {
  std::size_t z = bytes.find(kCtrlZ);
  return z == std::string_view::npos ? bytes : bytes.substr(0, z);
}

// "a\r\n\nb" gives "a", "" and "b". Only a CR directly before an LF is dropped; one inside a line,
// or at the end of an unended last line, stays in the text.
std::vector<std::string> splitTextLines(std::string_view bytes) {
  std::string_view text = textPart(bytes);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    std::size_t end = lf;
    if (end > start && text[end - 1] == '\r') --end;
    lines.emplace_back(text.substr(start, end - start));
    start = lf + 1;
  }
  return lines;
}

std::string crlfLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

void writeFileAtomic(const std::string& name, std::string_view bytes) {
  AtomicWriter writer(name);
  writer.write(bytes);
  writer.commit();
}

// For "a\r\nb" and two Ctrl-Z the size is 6. The scan stops at i = 4, so position is 4, suffix
// holds both Ctrl-Z, and prefix is CR LF because 'b' is no line end.
AppendPlan appendPlanFor(int fd, const std::string& name) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    throwFileError(err, name);
  }
  AppendPlan plan;
  plan.position = st.st_size;
  // Back over the Ctrl-Z run at the end, then one byte more for the line-end test.
  char chunk[512];
  for (;;) {
    const off_t start =
        std::max<off_t>(0, static_cast<off_t>(plan.position) - static_cast<off_t>(sizeof chunk));
    const auto want = static_cast<std::size_t>(plan.position - start);
    // Reached for an empty file or one made up of Ctrl-Z alone: no text comes before the new
    // lines, so no prefix is needed.
    if (want == 0) return plan;
    const ssize_t n = ::pread(fd, chunk, want, start);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EBADF) return plan;  // open for writing only: taken as it is
    if (n < 0) {
      const int err = errno;
      throwFileError(err, name);
    }
    // Shorter than fstat said: the end is not known, and lines put at a guess could land after
    // a Ctrl-Z, where no reader sees them.
    if (n != static_cast<ssize_t>(want)) throw RuntimeError{kErrDeviceIoError, 0, name};
    std::size_t i = want;
    while (i > 0 && chunk[i - 1] == kCtrlZ) --i;
    // A run longer than the chunk is gathered over several rounds, each moving position back to
    // the start of the piece just read.
    plan.suffix.insert(0, want - i, kCtrlZ);
    plan.position = start + static_cast<off_t>(i);
    if (i > 0) {
      if (chunk[i - 1] != '\n') plan.prefix = "\r\n";
      return plan;
    }
  }
}

// pwrite may take only part of the bytes, so the view and the offset advance together until
// nothing is left.
void writeAllAt(int fd, std::string_view bytes, std::int64_t offset, const std::string& name) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      throwFileError(err, name);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
}

void appendLines(const std::string& name, std::string_view lines) {
  std::string path = resolvePath(name);
  // Not O_APPEND: the lines may go before a final Ctrl-Z. Writers hold the game lock, so the
  // open never waits (a FIFO in the file's place fails at the write instead).
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644));
  if (!fd) {
    // A file that may be written but not read ends up here. appendPlanFor then gets EBADF and
    // plans for the plain end of the file, without prefix or suffix.
    fd.reset(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0644));
  }
  if (!fd) {
    int err = errno;
    throwFileError(err, name);
  }
  const AppendPlan plan = appendPlanFor(fd.get(), name);
  if (plan.prefix.empty() && plan.suffix.empty()) {
    writeAllAt(fd.get(), lines, plan.position, name);
  } else {
    // Joined first so that all of it goes out in one pwrite, which overwrites the old Ctrl-Z run.
    // In the 6-byte example above, appending "c\r\n" writes 7 bytes from 4 on and leaves 11.
    std::string joined = plan.prefix;
    joined += lines;
    joined += plan.suffix;
    writeAllAt(fd.get(), joined, plan.position, name);
  }
}

namespace {

// The process id in a rewrite's temporary name ".qzlotto-<pid>-<n>.tmp" (older versions wrote
// ".qzlotto-<pid>.tmp").
pid_t temporaryFileOwner(std::string_view name) {
  constexpr std::string_view kPrefix = ".qzlotto-";
  constexpr std::string_view kSuffix = ".tmp";
  // The length test demands at least one character between prefix and suffix, and keeps the two
  // from overlapping.
  if (name.size() <= kPrefix.size() + kSuffix.size() || name.substr(0, kPrefix.size()) != kPrefix ||
      name.substr(name.size() - kSuffix.size()) != kSuffix) {
    return 0;
  }
  std::string_view middle =
      name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  pid_t pid = 0;
  std::size_t i = 0;
  // The bound keeps pid at 999999999 or less, so it cannot overflow 32 bits. Digits left over land
  // in `rest`, which does not start with '-', and the name is refused.
  for (; i < middle.size() && middle[i] >= '0' && middle[i] <= '9' && pid < 100000000; ++i) {
    pid = pid * 10 + (middle[i] - '0');
  }
  // The journal's ".qzlotto-bulletin-<n>.tmp" names stop here, having no digit after the prefix,
  // so the stale file sweep leaves them alone.
  if (i == 0) return 0;
  std::string_view rest = middle.substr(i);
  if (rest.empty()) return pid;
  if (rest.size() < 2 || rest[0] != '-') return 0;
  for (char c : rest.substr(1)) {
    if (c < '0' || c > '9') return 0;
  }
  return pid;
}

}  // namespace

int removeStaleTemporaryFiles(const std::string& dir) {
  DIR* handle = ::opendir(dir.empty() ? "." : dir.c_str());
  if (handle == nullptr) return 0;
  int removed = 0;
  while (dirent* entry = ::readdir(handle)) {
    pid_t owner = temporaryFileOwner(entry->d_name);
    if (owner <= 0 || owner == ::getpid()) continue;
    // Signal 0 delivers nothing and only tests for the process. EPERM means it exists under
    // another user, so ESRCH alone marks the file as left behind.
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;  // still running, or not ours to judge
    if (::unlink((dir + "/" + entry->d_name).c_str()) == 0) ++removed;
  }
  ::closedir(handle);
  return removed;
}

// False also when unlink itself fails. For a symbolic link to a regular file, the link goes and
// its target stays.
bool removeFile(const std::string& name) {
  if (!fileExists(name)) return false;
  return ::unlink(resolvePath(name).c_str()) == 0;
}

LineReader::LineReader(const std::string& name)
    : path_(resolvePath(name)),
      buffer_(std::make_unique_for_overwrite<char[]>(kLineReaderChunk)),
      capacity_(kLineReaderChunk) {
  fd_ = openRegularFile(path_, name);
  if (!fd_) throw RuntimeError{kErrFileNotFound, 0, name};
}

// Unread text lies in [pos_, end_), with end_ at most capacity_. True means the caller should look
// again, false that the text has ended. Moving the bytes invalidates views handed out earlier.
bool LineReader::fill() {
  if (eof_) return false;
  if (pos_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  // Still full after the shift means one line fills the whole buffer. Without growing it, from
  // 65536 to 131072 the first time, read would be asked for 0 bytes and its 0 taken for the end of
  // the file.
  if (end_ == capacity_) {
    auto larger = std::make_unique_for_overwrite<char[]>(capacity_ * 2);
    std::memcpy(larger.get(), buffer_.get(), end_);
    buffer_ = std::move(larger);
    capacity_ *= 2;
  }
  for (;;) {
    ssize_t n = ::read(fd_.get(), buffer_.get() + end_, capacity_ - end_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      throwFileError(err, path_);
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    // The text ends at its first Ctrl-Z.
    auto* begin = buffer_.get() + end_;
    auto* z = static_cast<char*>(std::memchr(begin, kCtrlZ, static_cast<std::size_t>(n)));
    if (z != nullptr) {
      // The Ctrl-Z and what follows stay outside end_, and eof_ stops further reads. A Ctrl-Z at
      // the very start of the piece adds nothing, yet true is right: the next call gives false.
      end_ += static_cast<std::size_t>(z - begin);
      eof_ = true;
      return true;
    }
    end_ += static_cast<std::size_t>(n);
    return true;
  }
}

bool LineReader::next(std::string& line) {
  std::string_view view;
  if (!next(view)) return false;
  line.assign(view);
  return true;
}

// The buffer holds no whole line: more is read until it does, or the text ends.
bool LineReader::nextAfterFill(std::string_view& line) {
  while (fill()) {
    if (std::memchr(buffer_.get() + pos_, '\n', end_ - pos_) != nullptr) return next(line);
  }
  // What remains is a last line without a line end. Setting pos_ to end_ makes the following call
  // return false.
  if (pos_ == end_) return false;
  line = std::string_view(buffer_.get() + pos_, end_ - pos_);
  pos_ = end_;
  return true;
}

}  // namespace qz::platform
