// A whole-file rewrite built up in pieces: the new text goes to a temporary file beside the old
// one and replaces it only at commit(), so a file too large to hold in memory is still never left
// torn. Without a commit the old file stays as it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qz::platform {

class AtomicWriter {
 public:
  explicit AtomicWriter(const std::string& name);  // throws RuntimeError naming the file
  ~AtomicWriter();
  AtomicWriter(const AtomicWriter&) = delete;
  AtomicWriter& operator=(const AtomicWriter&) = delete;

  void write(std::string_view bytes);
  // Puts the new file in place (keeping the old file's permissions). Writing after it is an error.
  void commit();

 private:
  void flush();

  std::string name_;
  std::string path_;
  std::string temp_;
  std::string buffer_;
  int fd_ = -1;
};

}  // namespace qz::platform
