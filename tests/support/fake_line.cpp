/*
 * Plays a caller against the fake clock: type() queues bytes by arrival time, and readByte() hands
 * them out once the clock has reached them. Carrier loss is worked out from the clock at each
 * call, not stored.
 */
#include "support/fake_line.h"

#include <algorithm>
#include <iterator>

namespace qz::test {

void FakeLine::type(std::string_view bytes, std::int64_t afterMillis) {
  const std::int64_t at = clock_.monotonicMillis() + afterMillis;
  // In the order of arrival, whatever the order the test scripted them in.
  auto pos = std::upper_bound(input_.begin(), input_.end(), at,
                              [](std::int64_t t, const Arrival& a) { return t < a.atMillis; });
  // Inserting invalidates deque iterators, so the position is renewed from each insert; stepping
  // past it keeps the bytes in typed order.
  for (char c : bytes) pos = std::next(input_.insert(pos, {at, static_cast<unsigned char>(c)}));
}

void FakeLine::dropCarrier(std::int64_t afterMillis) {
  dropAtMillis_ = clock_.monotonicMillis() + afterMillis;
}

std::string FakeLine::takeSent() {
  std::string taken;
  taken.swap(sent_);
  return taken;
}

bool FakeLine::open() {
  ++opens_;
  open_ = openable_;
  return open_;
}

void FakeLine::close() {
  if (open_) {
    // Closing a line that is not open leaves the count and times alone.
    ++closes_;
    closeTimes_.push_back(clock_.monotonicMillis());
  }
  open_ = false;
}

void FakeLine::send(std::string_view bytes) {
  if (open_ && !carrierLost() && keepSent_) sent_.append(bytes);
}

int FakeLine::readByte() {
  const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  // Zero means no read yet, so the first frame address sets both bounds.
  lowestRead_ = lowestRead_ == 0 ? frame : std::min(lowestRead_, frame);
  highestRead_ = std::max(highestRead_, frame);
  if (!open_ || input_.empty() || input_.front().atMillis > clock_.monotonicMillis()) return -1;
  const int byte = input_.front().byte;
  input_.pop_front();
  return byte;
}

bool FakeLine::carrierLost() {
  return open_ && dropAtMillis_ >= 0 && clock_.monotonicMillis() >= dropAtMillis_;
}

}  // namespace qz::test
