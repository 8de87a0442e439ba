#include "platform/journal.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/files.h"
#include "platform/runtime_error.h"

namespace qz::platform {

namespace {

constexpr const char* kDoneFolder = ".qzlotto-journal.done";
constexpr std::string_view kListHeader = "qzlotto journal 1";
const std::string kRunPrefix = "run ";

std::string inJournal(const std::string& leaf) {
  return std::string(kJournalFolder) + "/" + leaf;
}

std::string stagedName(int n, const char* suffix) {
  return inJournal(std::to_string(n) + suffix);
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

[[noreturn]] void fail(const std::string& name) {
  const int err = errno;
  throwFileError(err, name);
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool writable(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// ---- one step of a journal, as its list records it ----

enum class Kind { Replace, Remove, Append, Bulletin };

struct Step {
  Kind kind = Kind::Replace;
  int n = 0;
  std::string path;
  std::uint64_t size = 0;  // of <n>.new
  std::uint64_t sum = 0;
  bool hadOld = false;  // the file existed before the run
  mode_t mode = 0644;
  std::int64_t position = 0;     // append: where the new bytes go
  std::uint64_t suffixSize = 0;  // append: the Ctrl-Z run that ended the file
  bool inPlace = false;          // bulletin: rewritten in place, its folder not writable
  std::string temp;              // bulletin: the temporary file beside it
  std::uint64_t keepSize = 0;    // bulletin: <n>.keep, the bulletin as it was
  std::uint64_t keepSum = 0;
};

// Paths in the list: every byte that could end or split a field is written %XX.
std::string escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == '%' || byte == '/' || byte >= 0x7f) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

bool unescaped(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    unsigned value = 0;
    for (std::size_t k = i + 1; k <= i + 2; ++k) {
      const char c = text[k];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) return false;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    out += static_cast<char>(value);
    i += 2;
  }
  return true;
}

const char* kindWord(Kind kind) {
  switch (kind) {
    case Kind::Replace:
      return "replace";
    case Kind::Remove:
      return "remove";
    case Kind::Append:
      return "append";
    case Kind::Bulletin:
      return "bulletin";
  }
  return "?";
}

std::string lineOf(const Step& s) {
  std::string line = kindWord(s.kind);
  auto field = [&line](const std::string& text) {
    line += ' ';
    line += text;
  };
  field(std::to_string(s.n));
  field(std::to_string(s.size));
  field(hexOf(s.sum));
  field(s.hadOld ? "1" : "0");
  field(std::to_string(s.mode));
  field(std::to_string(s.position));
  field(std::to_string(s.suffixSize));
  field(s.inPlace ? "1" : "0");
  field(std::to_string(s.keepSize));
  field(hexOf(s.keepSum));
  field(s.temp.empty() ? "-" : escaped(s.temp));
  field(escaped(s.path));
  return line + "\n";
}

bool parseNumber(std::string_view text, std::uint64_t& value) {
  if (text.empty() || text.size() > 19) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

bool parseStep(std::string_view line, Step& s) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0; start <= line.size();) {
    const std::size_t blank = std::min(line.find(' ', start), line.size());
    fields.push_back(line.substr(start, blank - start));
    start = blank + 1;
  }
  if (fields.size() != 13) return false;
  const Kind kinds[] = {Kind::Replace, Kind::Remove, Kind::Append, Kind::Bulletin};
  bool known = false;
  for (Kind kind : kinds) {
    if (fields[0] == kindWord(kind)) {
      s.kind = kind;
      known = true;
    }
  }
  std::uint64_t n = 0, mode = 0, position = 0, flag = 0, inPlace = 0;
  const bool ok = known && parseNumber(fields[1], n) && parseNumber(fields[2], s.size) &&
                  parseHex(fields[3], s.sum) && parseNumber(fields[4], flag) &&
                  parseNumber(fields[5], mode) && parseNumber(fields[6], position) &&
                  parseNumber(fields[7], s.suffixSize) && parseNumber(fields[8], inPlace) &&
                  parseNumber(fields[9], s.keepSize) && parseHex(fields[10], s.keepSum) &&
                  unescaped(fields[12], s.path) && !s.path.empty() && n < 100000 &&
                  position < (std::uint64_t{1} << 62);
  if (!ok) return false;
  s.n = static_cast<int>(n);
  s.hadOld = flag != 0;
  s.mode = static_cast<mode_t>(mode & 07777);
  s.position = static_cast<std::int64_t>(position);
  s.inPlace = inPlace != 0;
  s.temp.clear();
  return fields[11] == "-" || unescaped(fields[11], s.temp);
}

// The run's name, its steps and the checksum of all of it, as one text; a torn or stale list
// does not parse.
std::string listText(const std::string& run, const std::vector<Step>& steps) {
  std::string text = std::string(kListHeader) + " " + escaped(run) + "\n";
  for (const Step& s : steps) text += lineOf(s);
  return text + "sum " + hexOf(checksumOf(text)) + "\n";
}

bool parseList(const std::string& text, std::string& run, std::vector<Step>& steps) {
  const std::size_t sumAt = text.rfind("sum ");
  if (sumAt == std::string::npos || (sumAt > 0 && text[sumAt - 1] != '\n')) return false;
  std::uint64_t sum = 0;
  if (text.size() != sumAt + 4 + 16 + 1 || text.back() != '\n' ||
      !parseHex(std::string_view(text).substr(sumAt + 4, 16), sum) ||
      sum != checksumOf(std::string_view(text).substr(0, sumAt))) {
    return false;
  }
  std::string_view rest = std::string_view(text).substr(0, sumAt);
  const std::size_t headerEnd = rest.find('\n');
  const std::string_view header = rest.substr(0, headerEnd);
  if (!header.starts_with(kListHeader) || header.size() < kListHeader.size() + 1 ||
      !unescaped(header.substr(kListHeader.size() + 1), run)) {
    return false;
  }
  rest.remove_prefix(headerEnd + 1);
  steps.clear();
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    Step step;
    if (end == std::string_view::npos || !parseStep(rest.substr(0, end), step)) return false;
    steps.push_back(step);
    rest.remove_prefix(end + 1);
  }
  return true;
}

// ---- syncing in one batch ----

// Files and folders to be on the disk together: the disk is asked to start on all of them
// before the first wait, so the waits overlap instead of adding up. An entry may belong to a
// bulletin (its step's index), whose failure is the bulletin's alone.
class SyncBatch {
 public:
  struct Failure {
    std::string name;
    int err;
    int bulletin;
  };

  SyncBatch() = default;
  ~SyncBatch() {
    for (const Entry& e : entries_) {
      if (e.owned) ::close(e.fd);
    }
  }
  SyncBatch(const SyncBatch&) = delete;
  SyncBatch& operator=(const SyncBatch&) = delete;

  void add(int fd, const std::string& name, bool owned, int bulletin = -1) {
    entries_.push_back({fd, name, owned, bulletin});
  }
  // A folder once, however it is named: a bulletin in the game directory is synced with it.
  void addFolder(const std::string& path, int bulletin = -1) {
    struct stat st {};
    const bool known = ::stat(path.c_str(), &st) == 0;
    for (const Entry& e : entries_) {
      if (e.fd < 0 && (e.name == path || (known && e.dev == st.st_dev && e.ino == st.st_ino))) {
        return;
      }
    }
    entries_.push_back({-1, path, false, bulletin, known ? st.st_dev : 0, known ? st.st_ino : 0});
  }

  // Syncs every entry; the ones that failed.
  std::vector<Failure> run() {
    for (const Entry& e : entries_) {
      if (e.fd >= 0) ::sync_file_range(e.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    std::vector<Failure> failed;
    for (const Entry& e : entries_) {
      const int fd = e.fd >= 0 ? e.fd : ::open(e.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      const int synced = fd >= 0 ? ::fsync(fd) : -1;
      const int err = errno;
      if (e.fd < 0 && fd >= 0) ::close(fd);
      if (synced != 0 && err != EINVAL) failed.push_back({e.name, err, e.bulletin});
    }
    return failed;
  }
  // The same; throws RuntimeError naming the first that failed.
  void runOrThrow() {
    const auto failed = run();
    if (!failed.empty()) throwFileError(failed.front().err, failed.front().name);
  }

 private:
  struct Entry {
    int fd;  // -1 for a folder
    std::string name;
    bool owned;
    int bulletin;
    dev_t dev = 0;  // of a folder
    ino_t ino = 0;
  };
  std::vector<Entry> entries_;
};

// ---- putting steps in place, and undoing them ----

// Whether the file holds exactly `size` bytes with checksum `sum`.
bool sameChecksum(const std::string& path, std::uint64_t size, std::uint64_t sum) {
  // Never a FIFO or a device, whose read could wait for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  Checksum checksum;
  std::vector<char> chunk(1 << 16);
  for (;;) {
    const ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return n == 0 && checksum.size() == size && checksum.value() == sum;
    }
    checksum.add(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
  }
}

int openOrFail(const std::string& path, int flags, const std::string& name, mode_t mode = 0644) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  if (fd < 0) fail(name);
  return fd;
}

// Copies the whole of `from` into `to` from `offset` on, in pieces.
void copyInto(const std::string& from, int to, std::int64_t offset, const std::string& name) {
  const int in = openOrFail(from, O_RDONLY, name);
  std::vector<char> chunk(1 << 16);
  std::int64_t at = 0;
  try {
    for (;;) {
      const ssize_t n = ::pread(in, chunk.data(), chunk.size(), at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail(name);
      if (n == 0) break;
      writeAllAt(to, std::string_view(chunk.data(), static_cast<std::size_t>(n)), offset + at,
                 name);
      at += n;
    }
  } catch (...) {
    ::close(in);
    throw;
  }
  ::close(in);
}

void truncateTo(int fd, std::uint64_t size, const std::string& name) {
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0) fail(name);
}

void renameOrFail(const std::string& from, const std::string& to, const std::string& name) {
  if (::rename(from.c_str(), to.c_str()) != 0) fail(name);
}

void unlinkIfThere(const std::string& path, const std::string& name) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) fail(name);
}

// A bulletin gets `source` whole: beside it and renamed over it, or written over it in place.
void writeBulletin(const Step& s, const std::string& source, std::uint64_t size, SyncBatch& sync,
                   int tag = -1) {
  if (s.inPlace) {
    const int fd = openOrFail(s.path, O_WRONLY, s.path);
    sync.add(fd, s.path, true, tag);
    copyInto(source, fd, 0, s.path);
    truncateTo(fd, size, s.path);
    return;
  }
  const int fd = openOrFail(s.temp, O_WRONLY | O_CREAT | O_TRUNC, s.path);
  sync.add(fd, s.path, true, tag);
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
      const int fd = openOrFail(s.path, O_WRONLY, s.path);  // it was there when staged
      sync.add(fd, s.path, true);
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
      const int fd = ::open(s.path.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0 && errno == ENOENT) return;
      if (fd < 0) fail(s.path);
      sync.add(fd, s.path, true);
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

// Every step in place, in order (the bulletins last), and then on the disk in one batch. A
// bulletin that fails is noted and put back; any other failure throws, `reached` then telling
// which step failed (steps.size() when it was the sync).
void putInPlace(const std::vector<Step>& steps, bool recovering,
                std::vector<std::string>& bulletinFailures, std::size_t& reached) {
  SyncBatch sync;
  std::vector<std::size_t> failedBulletins;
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

// Puts back the steps before `failed`, and the one that failed as far as it goes (it may not
// have begun).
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

// Whether every staged file is on the disk whole: true only when the commit point was reached.
// A replaced file's staged copy may already be in place.
bool stagedWhole(const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    if (s.kind == Kind::Remove) continue;
    const std::string staged = stagedName(s.n, ".new");
    const bool whole = exists(staged)
                           ? sameChecksum(staged, s.size, s.sum)
                           : s.kind == Kind::Replace && sameChecksum(s.path, s.size, s.sum);
    if (!whole) return false;
    if (s.kind == Kind::Bulletin && s.hadOld &&
        !sameChecksum(stagedName(s.n, ".keep"), s.keepSize, s.keepSum)) {
      return false;
    }
  }
  return true;
}

// The folder goes in one rename, so that what is left of it is never taken for a journal.
void dropJournalFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(kDoneFolder, ignored);
  if (::rename(kJournalFolder, kDoneFolder) != 0) {
    std::filesystem::remove_all(kJournalFolder, ignored);
  }
  std::filesystem::remove_all(kDoneFolder, ignored);
}

std::string readOrEmpty(const std::string& path) {
  try {
    return readFile(path);
  } catch (const RuntimeError&) {
    return {};
  }
}

// The target a bulletin path names: the path as it exists (without regard to case), with any
// symbolic links along it followed.
std::string bulletinTarget(const std::string& path) {
  std::string target = resolvePath(path);
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char link[PATH_MAX];
    const ssize_t n = ::readlink(target.c_str(), link, sizeof link - 1);
    if (n <= 0) break;
    const std::string to(link, static_cast<std::size_t>(n));
    target = to.front() == '/' ? to : folderOf(target) + "/" + to;
  }
  if (char* real = ::realpath(folderOf(target).c_str(), nullptr)) {
    const std::size_t slash = target.rfind('/');
    target =
        std::string(real) + "/" + (slash == std::string::npos ? target : target.substr(slash + 1));
    ::free(real);
  }
  return target;
}

}  // namespace

struct Journal::Change {
  Kind kind = Kind::Replace;
  int n = 0;
  std::string path;
  bool oldKept = false;  // for a replace or remove: the old file kept, or known to be missing
  bool hadOld = false;
  mode_t mode = 0644;
  std::int64_t position = 0;
  std::string suffix;
  bool inPlace = false;
  std::string temp;
  std::unique_ptr<FileOut> out;   // <n>.new
  std::unique_ptr<FileOut> keep;  // <n>.keep
};

Journal::Journal(const GameLock&, std::string run) : run_(std::move(run)) {
  std::error_code ignored;
  std::filesystem::remove_all(kDoneFolder, ignored);
  if (::mkdir(kJournalFolder, 0755) != 0) fail(kJournalFolder);
  // Names the run to a recovery that finds no list yet, in the name of an empty file.
  const int fd = ::open(inJournal(kRunPrefix + escaped(run_)).c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
}

Journal::~Journal() {
  for (int fd : copies_) ::close(fd);
  changes_.clear();  // closes every staged file
  if (!committed_) dropJournalFolder();
}

int Journal::newFile(const std::string& suffix, mode_t mode, const std::string& name) {
  const std::string path = inJournal(suffix);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail(name);
  if (::fchmod(fd, mode) != 0) {
    const int err = errno;
    ::close(fd);
    throwFileError(err, name);
  }
  return fd;
}

Journal::Change& Journal::changeFor(const std::string& name) {
  const std::string path = resolvePath(name);
  auto found = byPath_.find(path);
  if (found != byPath_.end()) return *found->second;
  changes_.push_back(std::make_unique<Change>());
  Change& change = *changes_.back();
  change.n = next_++;
  change.path = path;
  byPath_[path] = &change;
  return change;
}

// A replaced or deleted file is kept in the journal as a second name of the same file (a copy
// where the file system has no hard links), so that a failure after the commit point can put it
// back.
void Journal::keepOld(Change& c) {
  if (c.oldKept) return;
  c.oldKept = true;
  struct stat st {};
  if (::lstat(c.path.c_str(), &st) != 0) {
    if (errno != ENOENT) fail(c.path);
    if (!writable(folderOf(c.path))) fail(c.path);
    c.hadOld = false;
    return;
  }
  if (S_ISDIR(st.st_mode)) throw RuntimeError{kErrPathFileAccess, 0, c.path};
  if (!writable(c.path) || !writable(folderOf(c.path))) {
    errno = EACCES;
    fail(c.path);
  }
  c.hadOld = true;
  c.mode = st.st_mode & 07777;
  const std::string old = stagedName(c.n, ".old");
  if (::link(c.path.c_str(), old.c_str()) == 0) return;
  const int to = newFile(std::to_string(c.n) + ".old", c.mode, c.path);
  copies_.push_back(to);
  copyInto(c.path, to, 0, c.path);
}

Journal::Change& Journal::stage(Change& c, int kind) {
  c.kind = static_cast<Kind>(kind);
  c.out.reset();
  c.out = std::make_unique<FileOut>(newFile(std::to_string(c.n) + ".new", c.mode, c.path), c.path);
  return c;
}

std::string Journal::read(const std::string& name) {
  auto found = byPath_.find(resolvePath(name));
  if (found == byPath_.end()) return readFile(name);
  Change& c = *found->second;
  if (c.kind == Kind::Remove) throw RuntimeError{kErrFileNotFound, 0, name};
  const bool finished = c.out->finished();
  c.out->drain();
  std::string staged = readFile(stagedName(c.n, ".new"));
  if (c.kind == Kind::Replace) return staged;
  // An append: the old text up to where the lines go, the lines, and the final Ctrl-Z run.
  std::string bytes = readFile(name).substr(0, static_cast<std::size_t>(c.position));
  return bytes + staged + (finished ? "" : c.suffix);
}

bool Journal::exists(const std::string& name) {
  auto found = byPath_.find(resolvePath(name));
  if (found == byPath_.end()) return fileExists(name);
  return found->second->kind != Kind::Remove;
}

void Journal::replace(const std::string& name, std::string_view bytes) {
  rewrite(name).write(bytes);
}

FileOut& Journal::rewrite(const std::string& name) {
  Change& c = changeFor(name);
  keepOld(c);
  return *stage(c, static_cast<int>(Kind::Replace)).out;
}

void Journal::append(const std::string& name, std::string_view lines) {
  appender(name).write(lines);
}

FileOut& Journal::appender(const std::string& name) {
  Change& c = changeFor(name);
  if (c.out != nullptr && (c.kind == Kind::Append || c.kind == Kind::Replace)) {
    if (c.out->finished()) throw RuntimeError{kErrBadFileMode, 0, name};
    return *c.out;
  }
  if (c.kind == Kind::Remove || !fileExists(c.path)) {
    keepOld(c);  // a new file: staged whole, as a replace
    return *stage(c, static_cast<int>(Kind::Replace)).out;
  }
  if (!writable(c.path)) {
    errno = EACCES;
    fail(c.path);
  }
  const int fd = openOrFail(c.path, O_RDONLY, c.path);
  AppendPlan plan;
  try {
    plan = appendPlanFor(fd, c.path);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  c.position = plan.position;
  c.suffix = plan.suffix;
  stage(c, static_cast<int>(Kind::Append)).out->write(plan.prefix);
  return *c.out;
}

void Journal::remove(const std::string& name) {
  Change& c = changeFor(name);
  keepOld(c);
  c.kind = Kind::Remove;
  c.out.reset();
  ::unlink(stagedName(c.n, ".new").c_str());
}

std::string Journal::replaceBulletin(const std::string& path, std::string_view bytes) {
  changes_.push_back(std::make_unique<Change>());
  Change& c = *changes_.back();
  c.n = next_++;
  c.kind = Kind::Bulletin;
  c.path = bulletinTarget(path);
  std::string reason;
  struct stat st {};
  if (::stat(c.path.c_str(), &st) == 0) {
    c.hadOld = true;
    c.mode = st.st_mode & 07777;
    if (!S_ISREG(st.st_mode)) {
      reason = "not a regular file";
    } else if (writable(folderOf(c.path))) {
      c.temp = folderOf(c.path) + "/.qzlotto-bulletin-" + std::to_string(c.n) + ".tmp";
    } else if (writable(c.path)) {
      c.inPlace = true;
    } else {
      reason = std::string(errorName(kErrPermissionDenied));
    }
  } else if (errno != ENOENT) {
    reason = std::string(errorName(errorCodeForErrno(errno)));
  } else if (std::error_code ec; !std::filesystem::is_directory(folderOf(c.path), ec)) {
    reason = std::string(errorName(kErrPathNotFound));
  } else if (!writable(folderOf(c.path))) {
    reason = std::string(errorName(kErrPermissionDenied));
  } else {
    c.temp = folderOf(c.path) + "/.qzlotto-bulletin-" + std::to_string(c.n) + ".tmp";
  }
  if (!reason.empty()) {
    refused_.push_back(c.path + " (" + reason + ")");
    changes_.pop_back();
    return reason;
  }
  if (c.hadOld) {
    c.keep = std::make_unique<FileOut>(newFile(std::to_string(c.n) + ".keep", 0600, path), path);
    c.keep->write(readFile(c.path));
  }
  c.out = std::make_unique<FileOut>(newFile(std::to_string(c.n) + ".new", 0600, path), path);
  c.out->write(bytes);
  return {};
}

void Journal::finishChange(Change& c) {
  if (c.out && !c.out->finished()) {
    if (c.kind == Kind::Append) c.out->write(c.suffix);
    c.out->finish();
  }
  if (c.keep) c.keep->finish();
}

void Journal::finish(const std::string& name) {
  auto found = byPath_.find(resolvePath(name));
  if (found != byPath_.end()) finishChange(*found->second);
}

void Journal::finishStaging() {
  for (const auto& c : changes_) finishChange(*c);
}

std::vector<std::string> Journal::commit() {
  finishStaging();
  std::vector<Step> steps;
  for (const auto& c : changes_) {
    Step s;
    s.kind = c->kind;
    s.n = c->n;
    s.path = c->path;
    s.hadOld = c->hadOld;
    s.mode = c->mode;
    s.position = c->position;
    s.suffixSize = c->suffix.size();
    s.inPlace = c->inPlace;
    s.temp = c->temp;
    if (c->out) {
      s.size = c->out->size();
      s.sum = c->out->checksum();
    }
    if (c->keep) {
      s.keepSize = c->keep->size();
      s.keepSum = c->keep->checksum();
    }
    if (s.kind == Kind::Remove && !s.hadOld) continue;  // nothing to delete
    steps.push_back(s);
  }
  // The bulletins last: one that cannot be written then fails after everything else is done.
  std::stable_partition(steps.begin(), steps.end(),
                        [](const Step& s) { return s.kind != Kind::Bulletin; });
  const std::string list = inJournal("journal");
  SyncBatch staged;
  {
    const int fd = openOrFail(list, O_WRONLY | O_CREAT | O_EXCL, list);
    staged.add(fd, list, true);
    writeAllAt(fd, listText(run_, steps), 0, list);
  }
  for (const auto& c : changes_) {
    if (c->out) staged.add(c->out->fd(), c->path, false);
    if (c->keep) staged.add(c->keep->fd(), c->path, false);
  }
  for (int fd : copies_) staged.add(fd, kJournalFolder, false);
  staged.addFolder(kJournalFolder);
  staged.addFolder(".");
  try {
    staged.runOrThrow();
  } catch (const RuntimeError&) {
    ::unlink(list.c_str());  // not committed, whatever reached the disk
    throw;
  }
  committed_ = true;  // the run has happened
  std::vector<std::string> failed = refused_;
  std::size_t reached = 0;
  try {
    putInPlace(steps, false, failed, reached);
  } catch (const RuntimeError&) {
    // Put back what was put in place. The mark makes a recovery undo the rest too, should this
    // run die before it is done.
    const int mark = ::open(inJournal("aborted").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (mark >= 0) ::close(mark);
    try {
      undoUpTo(steps, reached);
      dropJournalFolder();
    } catch (const RuntimeError&) {
      // Left for the next holder of the lock, which undoes it.
    }
    throw;
  }
  dropJournalFolder();
  return failed;
}

std::string recoverJournal() {
  std::error_code ignored;
  std::filesystem::remove_all(kDoneFolder, ignored);
  struct stat st {};
  if (::lstat(kJournalFolder, &st) != 0) return {};
  std::string run;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(kJournalFolder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(kRunPrefix)) unescaped(name.substr(kRunPrefix.size()), run);
  }
  std::vector<Step> steps;
  const bool listed = parseList(readOrEmpty(inJournal("journal")), run, steps);
  if (run.empty()) run = "run";
  const std::string head = "the " + run + " was interrupted";
  if (!listed || !stagedWhole(steps)) {
    dropJournalFolder();
    return head + " before its changes were made: none of them is kept";
  }
  if (::lstat(inJournal("aborted").c_str(), &st) == 0) {
    undoUpTo(steps, steps.size());
    dropJournalFolder();
    return head + " after a failure: its changes are undone";
  }
  std::vector<std::string> failed;
  std::size_t reached = 0;
  putInPlace(steps, true, failed, reached);
  dropJournalFolder();
  std::string line = head + ": its changes are now complete";
  for (std::size_t i = 0; i < failed.size(); ++i) {
    line += (i == 0 ? "; bulletin not written: " : ", ") + failed[i];
  }
  return line;
}

}  // namespace qz::platform
