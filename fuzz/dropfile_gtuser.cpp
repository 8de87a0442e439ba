// Seeds: tests/fixtures/dropfile/gtuser.bbs
#include "dropfile/drop_formats.h"
#include "system/clock.h"
#include "system/runtime_error.h"
#include "text_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qz::CallerRecord r;
  qz::platform::FakeClock clock;
  try {
    qz::parseDropText(qz::kDropGtuserBbs, r, qz::fuzz::bytesOf(data, size), clock);
  } catch (const qz::RuntimeError&) {
    // A line with too few parts: the reader's own clean error.
  } catch (const qz::DropFileRefusal&) {
    // Time limits no minute count holds: refused.
  }
  return 0;
}
