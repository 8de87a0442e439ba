// Files of the game directory, as the game expects them: names matched without regard to case,
// DOS text (CR LF written; CR LF or LF read; Ctrl-Z ends the text), whole-file rewrites that never
// leave a torn file, and appends that are one write each.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "system/unique_fd.h"

namespace qz::platform {

inline constexpr char kCtrlZ = 26;

// The path under which `name` exists: as written when that exists, else with each component
// matched without regard to case. A name that does not exist keeps its unmatched components as
// written (so a new file is created under the name the program spells).
std::string resolvePath(const std::string& name);

bool fileExists(const std::string& name);

// Whether the file a run reads is there. Only a file that is truly absent (ENOENT) is not:
// one that cannot be looked at (EIO, EACCES on its folder, ...) or that is not a regular file
// throws RuntimeError naming it, so that a read error is never taken for a missing file.
bool regularFileThere(const std::string& name);

// `path` opened for reading, never waiting (a FIFO or a device in a file's place would hold the
// reader for ever, and the game lock with it) and only when it is a regular file. Not open only
// when there is no such file (ENOENT); any other failure, and anything that is not a regular
// file, throws RuntimeError naming `name`.
UniqueFd openRegularFile(const std::string& path, const std::string& name);

// The RuntimeError for `name` when it is there but is not a regular file.
[[noreturn]] void throwNotRegularFile(const std::string& name);

// The whole file; a missing or unreadable file throws RuntimeError naming it.
std::string readFile(const std::string& name);

// The file open for reading, as openRegularFile opens it; RuntimeError naming it as readFile
// gives ("File not found" only when it is not there).
UniqueFd openForReading(const std::string& name);

// Up to `size` bytes of `fd` from `offset` on: how many, 0 at the end. A failed read throws
// RuntimeError naming `name`.
std::size_t readAt(int fd, char* into, std::size_t size, std::int64_t offset,
                   const std::string& name);

// Text lines of DOS text: ended by CR LF or LF, the text ending at the first Ctrl-Z. A last line
// without a line end counts when it is not empty.
std::vector<std::string> splitTextLines(std::string_view bytes);

// The bytes before the first Ctrl-Z.
std::string_view textPart(std::string_view bytes);

// Lines joined, each followed by CR LF.
std::string crlfLines(const std::vector<std::string>& lines);

// Replaces the file whole: written to a temporary file beside it, then renamed into place.
void writeFileAtomic(const std::string& name, std::string_view bytes);

// Appends lines in a single write, creating the file when missing. When the file's last line has
// no line end (an editor may leave it so), a CR LF goes first: a line appended to it would
// otherwise join that line and neither would read back. A file that ends in a Ctrl-Z (or a run of
// them) gets the lines before it, and keeps it last, so a reader that stops there sees them.
void appendLines(const std::string& name, std::string_view lines);

// Where lines appended to the open file `fd` go, and what goes around them, as appendLines does
// it. It reads the end of the file (a descriptor open for writing only is taken as it ends);
// errors name `name`, a read that comes back short among them.
struct AppendPlan {
  std::int64_t position = 0;  // the new bytes are written from here: the file's end, or its Ctrl-Z
  std::string prefix;         // "\r\n" when the text before has no line end
  std::string suffix;         // the Ctrl-Z run that ended the file, written again after the lines
};
AppendPlan appendPlanFor(int fd, const std::string& name);

// Writes all of `bytes` at `offset`; RuntimeError naming `name` when that fails.
void writeAllAt(int fd, std::string_view bytes, std::int64_t offset, const std::string& name);

// Deletes the temporary files that whole-file rewrites of processes no longer running left in
// `dir` (a rewrite killed before its rename); those of a running process stay. Call it holding the
// game lock. How many were deleted.
int removeStaleTemporaryFiles(const std::string& dir = ".");

// Deletes the file; false when there was none.
bool removeFile(const std::string& name);

// Reads DOS text line by line without holding the whole file.
class LineReader {
 public:
  explicit LineReader(const std::string& name);  // throws RuntimeError when it cannot be opened
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line without its line end; false at the end of the text.
  bool next(std::string& line);
  // The same without a copy: the view points into the reader's buffer and holds until the next
  // call. Inline, as a line already in the buffer is what a long file is made of.
  bool next(std::string_view& line) {
    const char* begin = buffer_.get() + pos_;
    const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', end_ - pos_));
    if (lf == nullptr) return nextAfterFill(line);
    const auto length = static_cast<std::size_t>(lf - begin);
    line = std::string_view(begin, length > 0 && lf[-1] == '\r' ? length - 1 : length);
    pos_ += length + 1;
    return true;
  }
  const std::string& path() const { return path_; }

 private:
  bool nextAfterFill(std::string_view& line);
  bool fill();

  std::string path_;
  UniqueFd fd_;
  // Not cleared when made: only the bytes read into it are ever looked at.
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
};

}  // namespace qz::platform
