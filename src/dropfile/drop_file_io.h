// How the drop-file readers and writers reach their files: paths resolved without regard to case
// (a DOS-era configuration says DOOR.SYS, the host wrote door.sys), only regular files opened,
// never waiting on a FIFO, reads that never take more than asked for, and write-back in place:
// the host's file keeps its links, owner and mode. Failures are RuntimeErrors carrying the
// format's location, or DropFileRefusals for what is no drop file at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "caller/caller_record.h"
#include "dropfile/require_drop_file.h"

namespace qz::dropfile {

// The most a text drop file may hold: far more than any real one (a few kilobytes at most), so a
// larger file is no drop file (a wrong path, a log) and is refused rather than read in part.
inline constexpr std::size_t kMaxDropTextBytes = 64 << 10;

// Up to `count` bytes from `offset` (fewer at the end of the file). Anything but a regular file is
// refused.
std::string readDropBytes(const std::string& path, std::uint64_t offset, std::size_t count,
                          i16 location);

// The whole text of a line-oriented drop file. Refused when it is larger than kMaxDropTextBytes
// or holds a NUL byte before its end (no text drop file does).
std::string readDropText(const std::string& path, i16 location);

// The first steps of every text reader: the record takes the reader's kind, the file must be
// there (else the program ends, see requireDropFile), and its text is read.
std::string openTextDropFile(CallerRecord& r, DropFileKind kind, i16 location,
                             DropFileReporter* reporter);

// Writes `bytes` as the whole of the file (under the name it was found by): opened for writing
// through any link, written, cut to their length and synced. No right on its folder is needed,
// and its owner, mode and links stay as the host made them; a file that cannot be opened for
// writing is the error.
void rewriteDropFile(const std::string& path, std::string_view bytes, i16 location);

// Writes the bytes over the file's own from `offset`, leaving every other byte and the file
// itself (other nodes may hold it open) in place. The file must exist.
void writeDropBytesAt(const std::string& path, std::uint64_t offset, std::string_view bytes,
                      i16 location);

}  // namespace qz::dropfile
