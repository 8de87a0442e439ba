// Seeds: tests/fixtures/dropfile/gtuser.bbs
#include "dropfile/gtuser.h"
#include "platform/clock.h"
#include "platform/runtime_error.h"
#include "text_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qz::CallerRecord r;
  try {
    qz::platform::FakeClock clock;
    qz::parseGtuserBbs(r, qz::fuzz::bytesOf(data, size), clock);
  } catch (const qz::RuntimeError&) {
    // A line with too few parts: the reader's own clean error.
  }
  return 0;
}
