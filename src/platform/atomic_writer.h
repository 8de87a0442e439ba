// A whole-file rewrite built up in pieces: the new text goes to a temporary file beside the old
// one and replaces it only at commit(), so a file too large to hold in memory is still never left
// torn. Without a commit the old file stays as it was. A file larger than the buffer is written
// on a thread of its own while the next buffer fills; a failed write is reported by the next
// write that fills a buffer, or by commit().
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace qz::platform {

class AtomicWriter {
 public:
  explicit AtomicWriter(const std::string& name);  // throws RuntimeError naming the file
  ~AtomicWriter();
  AtomicWriter(const AtomicWriter&) = delete;
  AtomicWriter& operator=(const AtomicWriter&) = delete;

  // Appends to the new text; most calls only copy into the buffer.
  void write(std::string_view bytes) {
    if (bytes.size() <= capacity_ - used_) {
      std::copy(bytes.begin(), bytes.end(), buffer_.get() + used_);
      used_ += bytes.size();
    } else {
      writeThrough(bytes);
    }
  }
  // Puts the new file in place (keeping the old file's permissions). Writing after it is an error.
  void commit();

 private:
  class BackgroundWrites;

  void writeThrough(std::string_view bytes);
  void flush();

  std::string name_;
  std::string path_;
  std::string temp_;
  std::unique_ptr<char[]> buffer_;  // not cleared: only what is written to it is ever read
  std::size_t capacity_ = 0;        // 0 once committed, so that a late write reaches the check
  std::size_t used_ = 0;
  int fd_ = -1;
  std::unique_ptr<BackgroundWrites> background_;  // from the second buffer on
};

}  // namespace qz::platform
