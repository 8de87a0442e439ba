// How the drop-file readers and writers reach their files: paths resolved without regard to case
// (a DOS-era configuration says DOOR.SYS, the host wrote door.sys), reads that never take more
// than asked for, whole-file replacement, and in-place record writes for the BBS's shared user
// file. Failures are RuntimeErrors carrying the format's location.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "caller/caller_record.h"
#include "dropfile/require_drop_file.h"

namespace qz::dropfile {

// The most a text drop file is read of: far more than any real one holds, and a wrong path (a
// log, a huge file) costs nothing.
inline constexpr std::size_t kMaxDropTextBytes = 1 << 20;

// Up to `count` bytes from `offset` (fewer at the end of the file).
std::string readDropBytes(const std::string& path, std::uint64_t offset, std::size_t count,
                          i16 location);

// The text of a line-oriented drop file (its first kMaxDropTextBytes bytes).
std::string readDropText(const std::string& path, i16 location);

// The first steps of every text reader: the record takes the reader's kind, the file must be
// there (else the program ends, see requireDropFile), and its text is read.
std::string openTextDropFile(CallerRecord& r, DropFileKind kind, i16 location,
                             DropFileReporter* reporter);

// Replaces the whole file (under the name it was found by), never leaving it torn.
void replaceDropFile(const std::string& path, std::string_view bytes, i16 location);

// Writes the bytes over the file's own from `offset`, leaving every other byte and the file
// itself (other nodes may hold it open) in place. The file must exist.
void writeDropBytesAt(const std::string& path, std::uint64_t offset, std::string_view bytes,
                      i16 location);

}  // namespace qz::dropfile
