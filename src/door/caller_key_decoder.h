// The caller's bytes as keys. A terminal sends its cursor and function keys as escape sequences:
// CSI (ESC [, parameters and modifiers, a final byte), SS3 (ESC O, the same), the Linux
// console's ESC [ [ and a letter, rxvt's ESC [ 2 $. Each whole sequence is one key, which types
// nothing and acts on nothing, however its bytes were split across reads. A lone ESC stays ESC:
// the byte after it decides, or the wait when nothing comes. A sequence that a byte cannot
// continue, or that runs past kMaxSequence bytes, is dropped whole, and the bytes after it are
// keys again, so garbage never swallows the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace qz {

struct CallerKey {
  bool sequence = false;  // a terminal's key (or a broken sequence): it types nothing
  std::string bytes;      // the one byte of an ordinary key, or the whole sequence
};

class CallerKeyDecoder {
 public:
  // The longest sequence taken as one key (a modified function key has about a dozen bytes).
  static constexpr std::size_t kMaxSequence = 32;
  // How long, in the clock's milliseconds, a sequence begun waits for its next byte.
  static constexpr std::int64_t kWaitMillis = 500;

  // The caller's next byte, read at `nowMillis` (a monotonic clock).
  void take(unsigned char byte, std::int64_t nowMillis);
  // Nothing came by `nowMillis`: a sequence left waiting for kWaitMillis ends (a lone ESC is
  // ESC, a part of a sequence is dropped).
  void idle(std::int64_t nowMillis);
  // The next key made, oldest first.
  std::optional<CallerKey> next();
  // When idle() ends the sequence begun; nothing when none waits.
  std::optional<std::int64_t> due() const;

 private:
  enum class State { Ground, Escape, Csi, CsiLinux, Ss3 };
  void begin(unsigned char byte, std::int64_t nowMillis);
  // Appends a byte that does not end the sequence, and drops a sequence grown too long.
  void grow(unsigned char byte);
  // Ends the sequence begun as a key: a sequence, or ESC when nothing continued it.
  void endSequence();
  // The sequence begun is cut short by `byte`, which is then taken afresh.
  void broken(unsigned char byte, std::int64_t nowMillis);

  State state_ = State::Ground;
  std::string sequence_;
  std::int64_t lastByteMillis_ = 0;
  std::deque<CallerKey> keys_;
};

}  // namespace qz
