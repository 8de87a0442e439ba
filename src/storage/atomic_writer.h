// A whole-file rewrite built up in pieces: the new text goes to a temporary file beside the old
// one and replaces it only at commit(), so the file is never left torn. Without a commit the old
// file stays as it was. The rewrites of the nightly run and the reset go through the journal
// instead (storage/journal), which makes all of them one step.
#pragma once

#include <string>
#include <string_view>

#include "storage/file_out.h"

namespace qz::platform {

class AtomicWriter {
 public:
  explicit AtomicWriter(const std::string& name);  // throws RuntimeError naming the file
  ~AtomicWriter();
  AtomicWriter(const AtomicWriter&) = delete;
  AtomicWriter& operator=(const AtomicWriter&) = delete;

  void write(std::string_view bytes) { out_.write(bytes); }
  // Puts the new file in place (keeping the old file's permissions) once it is on the disk.
  // Writing after it is an error.
  void commit();

 private:
  static UniqueFd openTemporary(const std::string& temp, const std::string& name);

  std::string name_;
  std::string path_;
  std::string temp_;
  FileOut out_;
  bool committed_ = false;
};

// The name of a rewrite's temporary file beside `path`: ".qzlotto-<pid>-<n>.tmp".
std::string temporaryNameBeside(const std::string& path);

}  // namespace qz::platform
