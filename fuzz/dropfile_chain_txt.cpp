// Seeds: tests/fixtures/dropfile/chain.txt
#include "dropfile/drop_formats.h"
#include "system/clock.h"
#include "text_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qz::CallerRecord r;
  qz::platform::FakeClock clock;
  qz::parseDropText(qz::kDropChainTxt, r, qz::fuzz::bytesOf(data, size), clock);
  return 0;
}
