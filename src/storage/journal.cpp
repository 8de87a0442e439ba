#include "storage/journal.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <utility>

#include "storage/checksum.h"
#include "storage/files.h"
#include "storage/journal_io.h"
#include "storage/journal_list.h"
#include "storage/journal_steps.h"
#include "storage/sync_batch.h"
#include "system/runtime_error.h"

namespace qz::platform {

using journal::dropJournalFolder;
using journal::escaped;
using journal::fail;
using journal::folderOf;
using journal::inJournal;
using journal::Kind;
using journal::openOrFail;
using journal::stagedName;
using journal::Step;
using journal::writable;

namespace {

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
  // A replace staged as a second name of an unchanged file (out is then empty): <n>.new open,
  // the file it names, and the size and checksum of its bytes.
  UniqueFd linked;
  std::string linkedFrom;
  std::uint64_t linkedSize = 0;
  std::uint64_t linkedSum = 0;
};

// A file as the changes staged so far leave it, open to be read piece by piece: the parts in
// turn (for an appended file, its old text up to where the lines go, then the staged lines),
// then the Ctrl-Z run that ends it.
class Journal::Source {
 public:
  struct Part {
    UniqueFd fd;
    std::int64_t length = -1;  // to the end
  };
  std::string name;  // what errors name
  std::string path;  // the file itself, when the journal has not changed it
  std::vector<Part> parts;
  std::string tail;

  // Hands every piece to `take`, in order, until it gives false.
  template <typename Take>
  void each(Take take) const {
    std::vector<char> chunk(kPiece);
    for (const Part& part : parts) {
      for (std::int64_t at = 0; part.length < 0 || at < part.length;) {
        std::size_t want = chunk.size();
        if (part.length >= 0)
          want = std::min<std::size_t>(want, static_cast<std::size_t>(part.length - at));
        const std::size_t n = readAt(part.fd.get(), chunk.data(), want, at, name);
        if (n == 0) break;
        if (!take(std::string_view(chunk.data(), n))) return;
        at += static_cast<std::int64_t>(n);
      }
    }
    if (!tail.empty()) take(std::string_view(tail));
  }

 private:
  static constexpr std::size_t kPiece = 1 << 16;
};

Journal::Journal(const GameLock&, std::string run) : run_(std::move(run)) {
  std::error_code ignored;
  std::filesystem::remove_all(journal::kDoneFolder, ignored);
  if (::mkdir(kJournalFolder, 0755) != 0) fail(kJournalFolder);
  // Names the run to a recovery that finds no list yet, in the name of an empty file.
  const UniqueFd named(::open(inJournal(std::string(journal::kRunPrefix) + escaped(run_)).c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
}

Journal::~Journal() {
  copies_.clear();
  changes_.clear();  // closes every staged file
  if (!committed_) dropJournalFolder();
}

UniqueFd Journal::newFile(const std::string& suffix, mode_t mode, const std::string& name) {
  // A new file, never the old one cut: the staged text it replaces may be what is being read
  // into it (a copy or join onto one of its sources), or the second name of another file.
  const std::string path = inJournal(suffix);
  ::unlink(path.c_str());
  UniqueFd fd = openOrFail(path, O_WRONLY | O_CREAT | O_EXCL, name);
  if (::fchmod(fd.get(), mode) != 0) fail(name);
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
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) throwNotRegularFile(c.path);
  if (!writable(c.path) || !writable(folderOf(c.path))) {
    errno = EACCES;
    fail(c.path);
  }
  c.hadOld = true;
  c.mode = st.st_mode & 07777;
  const std::string old = stagedName(c.n, ".old");
  if (::link(c.path.c_str(), old.c_str()) == 0) return;
  copies_.push_back(newFile(std::to_string(c.n) + ".old", c.mode, c.path));
  journal::copyInto(c.path, copies_.back().get(), 0, c.path);
}

Journal::Change& Journal::stage(Change& c, int kind) {
  c.kind = static_cast<Kind>(kind);
  c.out.reset();
  c.linked.reset();
  c.out = std::make_unique<FileOut>(newFile(std::to_string(c.n) + ".new", c.mode, c.path), c.path);
  return c;
}

Journal::Source Journal::sourceOf(const std::string& name) {
  Source source;
  source.name = name;
  auto found = byPath_.find(resolvePath(name));
  if (found == byPath_.end()) {
    source.path = resolvePath(name);
    source.parts.push_back({openForReading(name), -1});
    return source;
  }
  Change& c = *found->second;
  if (c.kind == Kind::Remove) throw RuntimeError{kErrFileNotFound, 0, name};
  const bool finished = c.out == nullptr || c.out->finished();
  if (c.out) c.out->drain();
  // An append: the old text up to where the lines go, the lines, and the final Ctrl-Z run.
  if (c.kind == Kind::Append) source.parts.push_back({openForReading(name), c.position});
  source.parts.push_back({openOrFail(stagedName(c.n, ".new"), O_RDONLY, name), -1});
  if (c.kind == Kind::Append && !finished) source.tail = c.suffix;
  return source;
}

std::string Journal::read(const std::string& name) {
  std::string bytes;
  sourceOf(name).each([&bytes](std::string_view piece) {
    bytes += piece;
    return true;
  });
  return bytes;
}

std::optional<Journal::Source> Journal::sourceIfThere(const std::string& name,
                                                      const Skipped& skipped) {
  if (!exists(name)) {
    skipped(RuntimeError{kErrFileNotFound, 0, name});
    return std::nullopt;
  }
  return sourceOf(name);
}

// Whether a copy of `source` to the change's file may be a second name of it: the source is a
// regular file of one name (not a link, nor a file the host or the sysop linked elsewhere, nor
// one copied so already), the one opened, and the copy would keep the mode and owner the file
// it replaces has.
bool Journal::linkable(const Source& source, const Change& c) {
  if (source.path.empty() || source.path == c.path || source.parts.size() != 1) return false;
  struct stat named {};
  struct stat opened {};
  if (::lstat(source.path.c_str(), &named) != 0 ||
      ::fstat(source.parts[0].fd.get(), &opened) != 0) {
    return false;
  }
  if (!S_ISREG(named.st_mode) || named.st_nlink != 1 || named.st_ino != opened.st_ino ||
      named.st_dev != opened.st_dev) {
    return false;
  }
  if (!c.hadOld) return true;
  struct stat old {};
  return ::lstat(c.path.c_str(), &old) == 0 && (old.st_mode & 07777) == (named.st_mode & 07777) &&
         old.st_uid == named.st_uid && old.st_gid == named.st_gid;
}

bool Journal::copy(const std::string& from, const std::string& to, const Skipped& skipped) {
  const std::optional<Source> opened = sourceIfThere(from, skipped);
  if (!opened) return false;
  const Source& source = *opened;
  Change& c = changeFor(to);
  keepOld(c);
  if (linkable(source, c)) {
    c.kind = Kind::Replace;
    c.out.reset();
    c.linked.reset();
    const std::string staged = stagedName(c.n, ".new");
    ::unlink(staged.c_str());
    if (::link(source.path.c_str(), staged.c_str()) == 0) {
      c.linked = openOrFail(staged, O_RDONLY, to);
      c.linkedFrom = source.path;
      Checksum sum;
      source.each([&sum](std::string_view piece) {
        sum.add(piece);
        return true;
      });
      c.linkedSize = sum.size();
      c.linkedSum = sum.value();
      return true;
    }
  }
  FileOut& out = *stage(c, static_cast<int>(Kind::Replace)).out;
  source.each([&out](std::string_view piece) {
    out.write(piece);
    return true;
  });
  return true;
}

bool Journal::join(const std::vector<std::string>& from, const std::string& to,
                   const Skipped& skipped) {
  std::vector<Source> sources;
  for (const auto& name : from) {
    if (auto source = sourceIfThere(name, skipped)) sources.push_back(std::move(*source));
  }
  if (sources.empty()) return false;
  FileOut& out = rewrite(to);
  for (const Source& source : sources) {
    source.each([&out](std::string_view piece) {
      const std::size_t ctrlZ = piece.find(kCtrlZ);
      out.write(piece.substr(0, ctrlZ));
      return ctrlZ == std::string_view::npos;
    });
  }
  return true;
}

// The staged second name becomes a copy of its own: the file it names is about to change in
// place, or to stay beside the copy after the run.
void Journal::materialise(Change& c) {
  const UniqueFd linked = std::move(c.linked);
  ::unlink(stagedName(c.n, ".new").c_str());
  FileOut& out = *stage(c, static_cast<int>(Kind::Replace)).out;
  std::vector<char> chunk(1 << 16);
  for (std::int64_t at = 0;;) {
    const std::size_t n = readAt(linked.get(), chunk.data(), chunk.size(), at, c.path);
    if (n == 0) break;
    out.write(std::string_view(chunk.data(), n));
    at += static_cast<std::int64_t>(n);
  }
}

// A second name stays only where the file it names is itself replaced or deleted by this run;
// otherwise the two would share their bytes after it.
void Journal::materialiseShared() {
  for (const auto& c : changes_) {
    if (!c->linked) continue;
    auto source = byPath_.find(c->linkedFrom);
    const bool replaced = source != byPath_.end() && (source->second->kind == Kind::Replace ||
                                                      source->second->kind == Kind::Remove);
    if (!replaced) materialise(*c);
  }
}

bool Journal::exists(const std::string& name) {
  auto found = byPath_.find(resolvePath(name));
  if (found == byPath_.end()) return regularFileThere(name);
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
  if (c.linked) materialise(c);
  if (c.out != nullptr && (c.kind == Kind::Append || c.kind == Kind::Replace)) {
    if (c.out->finished()) throw RuntimeError{kErrBadFileMode, 0, name};
    return *c.out;
  }
  if (c.kind == Kind::Remove || !regularFileThere(c.path)) {
    keepOld(c);  // a new file: staged whole, as a replace
    return *stage(c, static_cast<int>(Kind::Replace)).out;
  }
  if (!writable(c.path)) {
    errno = EACCES;
    fail(c.path);
  }
  const UniqueFd old = openRegularFile(c.path, c.path);
  if (!old) throw RuntimeError{kErrFileNotFound, 0, c.path};
  const AppendPlan plan = appendPlanFor(old.get(), c.path);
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
  c.linked.reset();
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
    } else if (!writable(c.path)) {
      // Read-only is the BBS's word on it, as for a game file: left as it is.
      reason = std::string(errorName(kErrPermissionDenied));
    } else if (writable(folderOf(c.path))) {
      c.temp = folderOf(c.path) + "/.qzlotto-bulletin-" + std::to_string(c.n) + ".tmp";
    } else {
      c.inPlace = true;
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
  // The bulletin as it was, to put back should it fail; one that cannot be read costs only
  // itself, like one that cannot be written.
  std::string old;
  if (reason.empty() && c.hadOld) {
    try {
      old = readFile(c.path);
    } catch (const RuntimeError& error) {
      reason = std::string(errorName(error.code));
    }
  }
  if (!reason.empty()) {
    refused_.push_back(c.path + " (" + reason + ")");
    changes_.pop_back();
    return reason;
  }
  if (c.hadOld) {
    c.keep = std::make_unique<FileOut>(newFile(std::to_string(c.n) + ".keep", 0600, path), path);
    c.keep->write(old);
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
  materialiseShared();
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
    } else if (c->linked) {
      s.size = c->linkedSize;
      s.sum = c->linkedSum;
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
  const std::string list = inJournal(journal::kListName);
  journal::SyncBatch staged;
  const int listFd = staged.adopt(openOrFail(list, O_WRONLY | O_CREAT | O_EXCL, list), list);
  writeAllAt(listFd, journal::listText(run_, steps), 0, list);
  for (const auto& c : changes_) {
    if (c->out) staged.add(c->out->fd(), c->path);
    if (c->linked) staged.add(c->linked.get(), c->path);
    if (c->keep) staged.add(c->keep->fd(), c->path);
  }
  for (const UniqueFd& copy : copies_) staged.add(copy.get(), kJournalFolder);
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
    journal::putInPlace(steps, false, failed, reached);
  } catch (const RuntimeError&) {
    // Put back what was put in place. The mark makes a recovery undo the rest too, should this
    // run die before it is done.
    const UniqueFd mark(
        ::open(inJournal(journal::kAbortedMark).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    try {
      journal::undoUpTo(steps, reached);
      dropJournalFolder();
    } catch (const RuntimeError&) {
      // Left for the next holder of the lock, which undoes it.
    }
    throw;
  }
  leftOver_ = dropJournalFolder();
  return failed;
}

}  // namespace qz::platform
