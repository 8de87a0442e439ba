/*
 * Copies the built program into a fresh /tmp folder on the first call, then hands out that same
 * path until the process exits.
 */
#include "support/any_account_binary.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace qz::test {
namespace {

class Copy {
 public:
  Copy() : owner_(::getpid()) {
    char pattern[] = "/tmp/qzbin-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    path_ = folder_ + "/qzlotto";
    std::filesystem::copy_file(QZ_BINARY, path_);
    // mkdtemp makes the folder 0700, so without this no other ordinary account could enter it to
    // run the copy.
    if (::chmod(folder_.c_str(), 0755) != 0 || ::chmod(path_.c_str(), 0755) != 0) {
      throw std::runtime_error("chmod failed on " + path_);
    }
  }
  ~Copy() {
    // A forked child that exits normally runs this too: only the maker removes the copy.
    if (::getpid() != owner_) return;
    // With an error code given, a failed removal isn't thrown; an exception leaving a destructor
    // would end the process.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  Copy(const Copy&) = delete;
  Copy& operator=(const Copy&) = delete;

  const std::string& path() const { return path_; }

 private:
  pid_t owner_;
  std::string folder_;
  std::string path_;
};

}  // namespace

const std::string& anyAccountBinary() {
  static const Copy copy;
  return copy.path();
}

}  // namespace qz::test
