// Seeds: share/special.usr tests/fixtures/fuzz/special.usr
// special.usr as the door reads it for a caller's allowance.
#include "fuzz_bytes.h"
#include "game_files.h"
#include "gamedata/special_user.h"
#include "system/runtime_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const qz::fuzz::GameDirectory gameDir(
      {{"special.usr", std::string(qz::fuzz::bytesOf(data, size))}});
  try {
    qz::gamedata::specialAllowance("JOHN DOE", 5);
  } catch (const qz::RuntimeError&) {
    // A name without its number.
  }
  return 0;
}
