// Seeds: tests/fixtures/*/*/before/lptoday.dat tests/fixtures/*/*/expected/lptoday.dat
// lptoday.dat as the door reads it to learn whether the caller has played today.
#include "fuzz_bytes.h"
#include "game_files.h"
#include "gamedata/entered_today.h"
#include "system/runtime_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const qz::fuzz::GameDirectory gameDir(
      {{"lptoday.dat", std::string(qz::fuzz::bytesOf(data, size))}});
  try {
    qz::gamedata::enteredToday("JOHN DOE");
  } catch (const qz::RuntimeError&) {
  }
  return 0;
}
