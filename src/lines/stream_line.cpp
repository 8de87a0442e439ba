/*
 * Carries the caller's bytes over descriptors that a derived class supplies through
 * openDescriptors. Input passes through telnet_ into received_, from which readByte takes one byte
 * at a time; output is escaped only when the peer speaks telnet, then written piece by piece.
 * Reading, probing and sending share gone_: once set, it stops further sends and makes carrierLost
 * true while the line is open, until a fresh open clears it.
 */
#include "lines/stream_line.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "system/hangup_signal.h"

namespace qz::platform {

namespace {

constexpr std::size_t kReadChunk = 256;
// Input left untaken beyond this waits in the kernel: the buffer stays small.
constexpr std::size_t kBufferLimit = 1024;
// A flood of telnet negotiation yields no data; reading it all would stall the caller.
constexpr int kReadsPerCall = 4;

bool tryAgain(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

}  // namespace

bool isSocketDescriptor(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

bool StreamLine::noteOpenFailure(std::string reason) {
  failure_ = std::move(reason);
  return false;
}

bool StreamLine::noteOpenFailure(int error) {
  return noteOpenFailure(std::strerror(error));
}

bool StreamLine::open() {
  if (isOpen()) return true;
  answer_ = 0;
  failure_.clear();
  int in = -1;
  int out = -1;
  closedWatchFd_ = -1;
  if (!openDescriptors(in, out)) return false;
  inFd_ = in;
  outFd_ = out;
  inIsSocket_ = isSocketDescriptor(in);
  outIsSocket_ = isSocketDescriptor(out);
  gone_ = false;
  answer_ = kDriverAnswer;
  return true;
}

void StreamLine::close() {
  if (!isOpen()) return;
  // Decided before closeDescriptors, which may release the descriptors that the answer depends on.
  closedWatchFd_ = closeLeavesCallerSide(inFd_, outFd_) ? inFd_ : -1;
  closeDescriptors(inFd_, outFd_);
  inFd_ = -1;
  outFd_ = -1;
}

// Gives -1 both for a closed line and for no input yet. Bytes already received are still handed
// out after gone_ is set, and the cast keeps byte 0xFF as 255, apart from -1.
int StreamLine::readByte() {
  if (!isOpen()) return -1;
  if (taken_ == received_.size()) readAvailable();
  if (taken_ == received_.size()) return -1;
  return static_cast<unsigned char>(received_[taken_++]);
}

void StreamLine::readAvailable() {
  if (received_.size() - taken_ >= kBufferLimit) return;
  // probeHangup can come here with bytes still untaken, so only the taken part goes: with 300
  // received and 100 taken, 200 move to the front.
  received_.erase(0, taken_);
  taken_ = 0;
  char raw[kReadChunk];
  for (int i = 0; i < kReadsPerCall; ++i) {
    // Sockets are shared with the host: MSG_DONTWAIT leaves their file flags alone.
    const ssize_t n =
        inIsSocket_ ? ::recv(inFd_, raw, sizeof raw, MSG_DONTWAIT) : ::read(inFd_, raw, sizeof raw);
    if (n > 0) {
      const std::size_t before = received_.size();
      telnet_.input({raw, static_cast<std::size_t>(n)}, received_);
      // A short read suggests that nothing more is waiting. A full chunk that yielded no data was
      // all negotiation, so another read is tried.
      if (received_.size() > before || static_cast<std::size_t>(n) < sizeof raw) return;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // End of file, EIO, ECONNRESET and every other failure: the caller is gone.
    if (n == 0 || !tryAgain(errno)) gone_ = true;
    return;
  }
}

bool StreamLine::carrierLost() {
  if (!isOpen()) return false;
  if (!gone_) probeHangup();
  return gone_ || hangupReceived() || modemCarrierLost();
}

void StreamLine::probeHangup() {
  // The output side asks for no events, because poll reports hang-ups and errors unasked. A shared
  // descriptor is polled once.
  pollfd fds[2] = {{inFd_, POLLIN, 0}, {outFd_, 0, 0}};
  const nfds_t count = outFd_ == inFd_ ? 1 : 2;
  if (::poll(fds, count, 0) <= 0) return;
  for (nfds_t i = 0; i < count; ++i) {
    if (fds[i].revents & (POLLHUP | POLLERR | POLLNVAL)) gone_ = true;
  }
  // An end of file shows only to a read.
  if (!gone_ && (fds[0].revents & POLLIN)) readAvailable();
}

void StreamLine::send(std::string_view bytes) {
  if (!isOpen() || gone_) return;
  // Declared outside the branch because bytes may view it until the loop ends.
  std::string escaped;
  if (telnet_.peerSpeaksTelnet()) {
    escaped = telnet_.output(bytes);
    bytes = escaped;
  }
  auto deadline = std::chrono::steady_clock::now() + sendTimeout_;
  while (!bytes.empty()) {
    const ssize_t n = outIsSocket_
                          ? ::send(outFd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
                          : ::write(outFd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      // Progress renews the deadline, so the limit is on a stall and not on the whole send.
      deadline = std::chrono::steady_clock::now() + sendTimeout_;
    } else if (n < 0 && errno == EINTR && !hangupReceived()) {
      continue;
    } else if (n < 0 && tryAgain(errno) && waitWritable(deadline)) {
      continue;
    } else {
      gone_ = true;  // EPIPE, EIO, a hang-up, or a peer that stopped taking anything
      return;
    }
  }
}

bool StreamLine::waitWritable(std::chrono::steady_clock::time_point deadline) const {
  for (;;) {
    // Worked out afresh on each round, so a wait interrupted by signals still ends at the same
    // deadline.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return false;
    pollfd fd{outFd_, POLLOUT, 0};
    const int ready = ::poll(&fd, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
    if (ready > 0) return (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
    if (ready == 0 || errno != EINTR || hangupReceived()) return false;
  }
}

}  // namespace qz::platform
