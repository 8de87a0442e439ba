// A new file written in pieces through a buffer of 1 MB. Small files are one write at the end; a
// file larger than the buffer is written out on a thread of its own while the next buffer fills,
// and the disk is asked to start on every 4 MB as it goes, so that an fsync later has little left
// to wait for. The bytes are counted and checksummed on the way. A failed write is reported by
// the next write that fills a buffer, or by drain() or finish(), and by every use after it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "storage/checksum.h"
#include "system/unique_fd.h"

namespace qz::platform {

class FileOut {
 public:
  // Writes to `fd` from its current end on; `name` is the file errors name. The descriptor is
  // closed with the FileOut.
  FileOut(UniqueFd fd, std::string name);
  ~FileOut();
  FileOut(const FileOut&) = delete;
  FileOut& operator=(const FileOut&) = delete;

  // Appends to the file; most calls only copy into the buffer.
  void write(std::string_view bytes) {
    if (bytes.size() <= capacity_ - used_) {
      std::copy(bytes.begin(), bytes.end(), buffer_.get() + used_);
      used_ += bytes.size();
    } else {
      writeThrough(bytes);
    }
  }
  // Everything written so far is in the file, and more may follow. Throws RuntimeError naming
  // the file.
  void drain();
  // Everything written is in the file (not yet synced); writing after it is an error. Throws
  // RuntimeError naming the file.
  void finish();
  bool finished() const { return finished_; }

  // Of everything written, once finished.
  std::uint64_t size() const { return checksum_.size(); }
  std::uint64_t checksum() const { return checksum_.value(); }
  int fd() const { return fd_.get(); }
  const std::string& name() const { return name_; }

 private:
  class BackgroundWrites;

  void writeThrough(std::string_view bytes);
  void flush();
  void writeBuffered();
  void check(int err);

  std::string name_;
  UniqueFd fd_;
  std::unique_ptr<char[]> buffer_;  // not cleared: only what is written to it is ever read
  std::size_t capacity_ = 0;        // 0 once finished, so that a late write reaches the check
  std::size_t used_ = 0;
  bool finished_ = false;
  int failed_ = 0;                                // the error of a failed write, kept
  Checksum checksum_;                             // of what has been handed to the file
  std::unique_ptr<BackgroundWrites> background_;  // from the second buffer on
};

}  // namespace qz::platform
