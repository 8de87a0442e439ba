// Seeds: tests/fixtures/dropfile/chain.txt
#include "dropfile/drop_formats.h"
#include "dropfile/require_drop_file.h"
#include "system/clock.h"
#include "text_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qz::CallerRecord r;
  qz::platform::FakeClock clock;
  try {
    qz::parseDropText(qz::kDropChainTxt, r, qz::fuzz::bytesOf(data, size), clock);
  } catch (const qz::DropFileRefusal&) {
    // A number no field of the record holds: refused.
  }
  return 0;
}
