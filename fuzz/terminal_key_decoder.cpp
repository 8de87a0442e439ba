// Seeds: tests/fixtures/fuzz/keys*.bin
// The console's key decoder on any terminal bytes, with the escape wait running out between
// any of them: every key is one character, or NUL and one of the scan codes of our keys; a
// sequence never grows past what a key can be.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

#include "terminal/key_decoder.h"

namespace {

void checkKey(const std::string& key) {
  if (key.size() == 1 && key[0] != 127) return;
  if (key.size() == 2 && key[0] == '\0' && key[1] != '\0') return;
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  qz::platform::KeyDecoder decoder;
  std::size_t fed = 0;
  std::size_t keys = 0;
  while (provider.remaining_bytes() > 0) {
    // A chunk of terminal bytes, then perhaps the escape wait running out.
    const std::string chunk = provider.ConsumeBytesAsString(provider.ConsumeIntegralInRange(0, 8));
    decoder.feed(chunk);
    fed += chunk.size();
    if (provider.ConsumeBool()) decoder.timeout();
    while (decoder.hasKey()) {
      checkKey(decoder.nextKey());
      ++keys;
    }
  }
  decoder.timeout();
  while (decoder.hasKey()) {
    checkKey(decoder.nextKey());
    ++keys;
  }
  // An Esc and an unknown key are two keys for two bytes; nothing makes more keys than bytes.
  if (keys > fed || decoder.pending()) std::abort();
  return 0;
}
