#include "storage/file_out.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "system/runtime_error.h"

namespace qz::platform {

namespace {

constexpr std::size_t kBufferSize = 1 << 20;
// A large file has the disk start on each stretch of this size as soon as it is written.
constexpr off_t kWriteBehind = 1 << 20;
// ... and has the disk keep each stretch of this size, on a thread of its own, so that the sync
// that makes the file durable (the journal's barrier) finds little left to wait for.
constexpr off_t kSyncBehind = 4 << 20;

// Writes all the bytes, and has the disk start on what has piled up; the error number of a
// failed write, 0 when there was none.
int writeOut(int fd, std::string_view bytes, off_t& written, off_t& startedTo) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    written += n;
  }
  if (written - startedTo >= kWriteBehind) {
    // Only a hint: where the call is not supported, the fsync does all the work.
    ::sync_file_range(fd, startedTo, written - startedTo, SYNC_FILE_RANGE_WRITE);
    startedTo = written;
  }
  return 0;
}

}  // namespace

// One buffer at a time handed to a thread that checksums and writes it, while the caller fills
// the other; a third syncs what is written, a stretch at a time.
class FileOut::BackgroundWrites {
 public:
  // Throws std::system_error when a thread cannot start (a process or thread limit), with
  // neither left running: the error goes on to the caller, as any other.
  BackgroundWrites(int fd, Checksum& checksum) : fd_(fd), checksum_(checksum) {
    thread_ = std::jthread([this] { run(); });
    try {
      syncer_ = std::jthread([this] { syncBehind(); });
    } catch (...) {
      stop();
      throw;
    }
  }
  ~BackgroundWrites() { stop(); }
  BackgroundWrites(const BackgroundWrites&) = delete;
  BackgroundWrites& operator=(const BackgroundWrites&) = delete;

  // Waits for the buffer handed over before, then takes the first `used` bytes of `full` and
  // gives the written buffer back in its place. The error of an earlier write, or 0.
  int handOver(std::unique_ptr<char[]>& full, std::size_t used) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    if (error_ != 0) return error_;
    std::swap(full, inHand_);
    size_ = used;
    busy_ = true;
    lock.unlock();
    changed_.notify_all();
    return 0;
  }

  // Waits until everything handed over is written. The error of a write, or 0.
  int finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    return error_;
  }

 private:
  // Ends the threads that run, the writer after the buffer in hand is written.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (syncer_.joinable()) syncer_.join();
  }

  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return busy_ || stop_; });
      if (!busy_) return;
      lock.unlock();
      const std::string_view bytes(inHand_.get(), size_);
      checksum_.add(bytes);
      const int err = writeOut(fd_, bytes, written_, startedTo_);
      lock.lock();
      if (err != 0) error_ = err;
      writtenSoFar_ = written_;
      busy_ = false;
      changed_.notify_all();
    }
  }

  void syncBehind() {
    std::unique_lock lock(mutex_);
    off_t synced = 0;
    for (;;) {
      changed_.wait(lock, [&] { return stop_ || writtenSoFar_ - synced >= kSyncBehind; });
      if (stop_) return;
      synced = writtenSoFar_;
      lock.unlock();
      const int err = ::fdatasync(fd_) == 0 || errno == EINVAL ? 0 : errno;
      lock.lock();
      if (err != 0 && error_ == 0) error_ = err;
    }
  }

  const int fd_;
  Checksum& checksum_;
  off_t written_ = 0;  // the writing thread's
  off_t startedTo_ = 0;
  off_t writtenSoFar_ = 0;  // the same, for the syncing thread
  std::mutex mutex_;
  std::condition_variable changed_;
  std::unique_ptr<char[]> inHand_;
  std::size_t size_ = 0;
  bool busy_ = false;
  bool stop_ = false;
  int error_ = 0;
  // Started in the constructor's body, with everything above in place; stop() ends them.
  std::jthread thread_;
  std::jthread syncer_;
};

FileOut::FileOut(UniqueFd fd, std::string name) : name_(std::move(name)), fd_(std::move(fd)) {
  buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
  capacity_ = kBufferSize;
}

FileOut::~FileOut() {
  background_.reset();  // before the descriptor closes: its threads write to it
}

void FileOut::writeThrough(std::string_view bytes) {
  if (failed_ != 0) throwFileError(failed_, name_);
  if (finished_) throw RuntimeError{kErrBadFileNumber, 0, name_};
  while (!bytes.empty()) {
    if (used_ == capacity_) flush();
    const std::size_t n = std::min(bytes.size(), capacity_ - used_);
    std::copy_n(bytes.begin(), n, buffer_.get() + used_);
    used_ += n;
    bytes.remove_prefix(n);
  }
}

// A failed write is kept: the file is short, and every later use of it says so.
void FileOut::check(int err) {
  if (err != 0 && failed_ == 0) failed_ = err;
  if (failed_ != 0) throwFileError(failed_, name_);
}

void FileOut::flush() {
  if (used_ == 0) return;
  if (background_ == nullptr)
    background_ = std::make_unique<BackgroundWrites>(fd_.get(), checksum_);
  check(background_->handOver(buffer_, used_));
  if (buffer_ == nullptr) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
  used_ = 0;
}

void FileOut::writeBuffered() {
  if (background_ != nullptr) {
    flush();
    check(background_->finish());
    return;
  }
  off_t written = 0;
  off_t startedTo = 0;
  const std::string_view bytes(buffer_.get(), used_);
  checksum_.add(bytes);
  used_ = 0;
  check(writeOut(fd_.get(), bytes, written, startedTo));
}

void FileOut::drain() {
  check(0);
  if (!finished_) writeBuffered();
}

void FileOut::finish() {
  check(0);
  if (finished_) return;
  finished_ = true;
  writeBuffered();
  background_.reset();
  buffer_.reset();
  capacity_ = 0;
}

}  // namespace qz::platform
