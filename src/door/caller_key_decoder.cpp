/*
 * Sorts a byte stream into keys with a small state machine. Bytes enter through take(), which
 * queues an ordinary key, extends the sequence being collected or ends it; finished keys wait in a
 * queue for next(). A lone ESC looks just like the start of a sequence, so time has to decide too:
 * idle() ends what has waited until due().
 */
#include "door/caller_key_decoder.h"

namespace qz {

namespace {

constexpr unsigned char kEsc = 0x1b;

bool isFinal(unsigned char byte) {
  return byte >= 0x40 && byte <= 0x7e;
}
// Parameters, their separators and the modifiers' private marks.
bool isParameter(unsigned char byte) {
  return byte >= 0x30 && byte <= 0x3f;
}
bool isIntermediate(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x2f;
}

}  // namespace

void CallerKeyDecoder::begin(unsigned char byte, std::int64_t nowMillis) {
  if (byte != kEsc) {
    keys_.push_back({false, std::string(1, static_cast<char>(byte))});
    return;
  }
  state_ = State::Escape;
  sequence_.assign(1, static_cast<char>(byte));
  lastByteMillis_ = nowMillis;
}

void CallerKeyDecoder::grow(unsigned char byte) {
  sequence_ += static_cast<char>(byte);
  // At most 31 bytes are held after this, so a final byte added in take() makes 32 at the longest.
  if (sequence_.size() >= kMaxSequence) endSequence();
}

void CallerKeyDecoder::endSequence() {
  // An ESC that nothing continued is ESC, a key of its own.
  keys_.push_back({state_ != State::Escape, std::move(sequence_)});
  sequence_.clear();
  state_ = State::Ground;
}

void CallerKeyDecoder::broken(unsigned char byte, std::int64_t nowMillis) {
  // Ending first returns the state to Ground, so the byte starts clean: ESC ESC [ A gives a lone
  // ESC, then one cursor key.
  endSequence();
  begin(byte, nowMillis);
}

void CallerKeyDecoder::take(unsigned char byte, std::int64_t nowMillis) {
  switch (state_) {
    case State::Ground:
      begin(byte, nowMillis);
      return;
    case State::Escape:
      if (byte != '[' && byte != 'O') return broken(byte, nowMillis);
      state_ = byte == '[' ? State::Csi : State::Ss3;
      break;
    case State::Csi:
      // Tested before isFinal, since '[' (0x5b) is itself in the final range; size 2 means only
      // ESC [ came so far.
      if (sequence_.size() == 2 && byte == '[') {
        state_ = State::CsiLinux;  // the Linux console's F1 to F5: ESC [ [ A to E
        break;
      }
      // rxvt ends its shifted keys with '$'.
      if (isFinal(byte) || byte == '$') {
        sequence_ += static_cast<char>(byte);
        return endSequence();
      }
      if (!isParameter(byte) && !isIntermediate(byte)) return broken(byte, nowMillis);
      break;
    case State::CsiLinux:
    case State::Ss3:
      if (isFinal(byte)) {
        sequence_ += static_cast<char>(byte);
        return endSequence();
      }
      // After ESC [ [ one letter must follow at once, while ESC O may still take parameters.
      if (state_ == State::CsiLinux || !isParameter(byte)) return broken(byte, nowMillis);
      break;
  }
  lastByteMillis_ = nowMillis;
  grow(byte);
}

void CallerKeyDecoder::idle(std::int64_t nowMillis) {
  const std::optional<std::int64_t> at = due();
  if (at && nowMillis >= *at) endSequence();
}

std::optional<CallerKey> CallerKeyDecoder::next() {
  if (keys_.empty()) return std::nullopt;
  CallerKey key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

std::optional<std::int64_t> CallerKeyDecoder::due() const {
  if (state_ == State::Ground) return std::nullopt;
  return lastByteMillis_ + kWaitMillis;
}

}  // namespace qz
