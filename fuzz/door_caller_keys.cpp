// Seeds: tests/fixtures/fuzz/keys*.bin tests/fixtures/fuzz/input*.bin
// The caller's key decoder on any bytes, read at any times, with the door looking while nothing
// comes between any of them: every byte ends up in exactly one key, in the order it came; an
// ordinary key is one byte; a sequence begins with ESC and a bracket or an O, holds no other ESC
// and never grows past the longest sequence; only a sequence begun waits, and a wait ends it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "door/caller_key_decoder.h"

namespace {

using qz::CallerKeyDecoder;

void checkKey(const qz::CallerKey& key) {
  if (!key.sequence) {
    if (key.bytes.size() != 1) std::abort();
    return;
  }
  const std::string& s = key.bytes;
  if (s.size() < 2 || s.size() > CallerKeyDecoder::kMaxSequence) std::abort();
  if (s[0] != '\x1b' || (s[1] != '[' && s[1] != 'O')) std::abort();
  if (s.find('\x1b', 1) != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  CallerKeyDecoder decoder;
  std::string fed;
  std::string keys;
  std::int64_t now = 0;
  auto drain = [&] {
    while (auto key = decoder.next()) {
      checkKey(*key);
      keys += key->bytes;
    }
  };
  while (provider.remaining_bytes() > 0) {
    const std::string chunk = provider.ConsumeBytesAsString(provider.ConsumeIntegralInRange(0, 8));
    for (char ch : chunk) {
      decoder.take(static_cast<unsigned char>(ch), now);
      now += provider.ConsumeIntegralInRange<std::int64_t>(0, 2 * CallerKeyDecoder::kWaitMillis);
    }
    fed += chunk;
    if (provider.ConsumeBool()) decoder.idle(now);
    drain();
    // What is not a key yet is the sequence begun, which waits for its next byte.
    if (keys.size() > fed.size() || fed.compare(0, keys.size(), keys) != 0) std::abort();
    if ((keys.size() < fed.size()) != decoder.due().has_value()) std::abort();
  }
  if (const auto due = decoder.due()) {
    decoder.idle(*due - 1);
    if (decoder.next()) std::abort();
    decoder.idle(*due);
  }
  drain();
  if (keys != fed || decoder.due()) std::abort();
  return 0;
}
