// The one owner of an open descriptor: it closes it when it goes, and it moves but never copies,
// so a descriptor has exactly one owner and no path out of a function can leak or close it twice.
// Everything that opens a descriptor holds it in one of these; `release` hands it on to an owner
// outside (a caller line that keeps the host's descriptor, say).
#pragma once

#include <unistd.h>

#include <utility>

namespace qz::platform {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  explicit operator bool() const { return valid(); }

  // The descriptor, no longer owned here.
  [[nodiscard]] int release() { return std::exchange(fd_, -1); }

  // Closes what is held (an interrupted close is not retried: on Linux the descriptor is gone
  // either way) and takes `fd` instead.
  void reset(int fd = -1) {
    const int old = std::exchange(fd_, fd);
    if (old >= 0) ::close(old);
  }

  // Closes what is held and says whether the close succeeded: for a file whose last write
  // errors are reported only by close (NFS, some FUSE folders), where a caller must know.
  bool close() {
    const int old = std::exchange(fd_, -1);
    return old < 0 || ::close(old) == 0;
  }

 private:
  int fd_ = -1;
};

}  // namespace qz::platform
