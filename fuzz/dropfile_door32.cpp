// Seeds: tests/fixtures/dropfile/door32/*.sys
#include "dropfile/drop_formats.h"
#include "dropfile/require_drop_file.h"
#include "fuzz_bytes.h"
#include "system/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qz::CallerRecord r;
  qz::platform::FakeClock clock;
  try {
    qz::parseDropText(qz::kDropDoor32Sys, r, qz::fuzz::bytesOf(data, size), clock);
  } catch (const qz::DropFileRefusal&) {
    // A number no field of the record holds: refused.
  }
  return 0;
}
