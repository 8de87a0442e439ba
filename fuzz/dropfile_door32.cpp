// Seeds: tests/fixtures/dropfile/door32/*.sys
#include "dropfile/drop_formats.h"
#include "fuzz_bytes.h"
#include "system/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qz::CallerRecord r;
  qz::platform::FakeClock clock;
  qz::parseDropText(qz::kDropDoor32Sys, r, qz::fuzz::bytesOf(data, size), clock);
  return 0;
}
