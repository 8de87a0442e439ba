// The file operations the journal is made of. Each one that fails throws RuntimeError naming
// `name`, the game's file the operation was for (not the journal's own file it may touch).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "system/unique_fd.h"

namespace qz::platform::journal {

// RuntimeError for the errno of the call that just failed.
[[noreturn]] void fail(const std::string& name);

// Whether anything is there (a dangling link too).
bool exists(const std::string& path);
// The folder of a path: "." for a bare name.
std::string folderOf(const std::string& path);
// Whether this account may write it (as open and rename will judge).
bool writable(const std::string& path);

// Whether the file holds exactly `size` bytes with checksum `sum`; false for anything not a
// regular file.
bool sameChecksum(const std::string& path, std::uint64_t size, std::uint64_t sum);
// The same for a recovery's judgement of a journal: only a file that is not there is not the
// same; one that is there but cannot be read, or is not a regular file, throws RuntimeError
// naming it, as a failed read must never make a committed journal look unfinished.
bool checksumMatches(const std::string& path, std::uint64_t size, std::uint64_t sum);

UniqueFd openOrFail(const std::string& path, int flags, const std::string& name,
                    mode_t mode = 0644);
// Copies the whole of `from` (a regular file, opened as openRegularFile does) into `to` from
// `offset` on, in pieces.
void copyInto(const std::string& from, int to, std::int64_t offset, const std::string& name);
void truncateTo(int fd, std::uint64_t size, const std::string& name);
void renameOrFail(const std::string& from, const std::string& to, const std::string& name);
// Nothing when there is no such file.
void unlinkIfThere(const std::string& path, const std::string& name);

}  // namespace qz::platform::journal
