// Seeds: share/lot*.dat share/lottom*.dat tests/fixtures/screen/blocks.ans
// ShowFile on any file bytes, in-process on the fake platform of the door tests: the first byte
// chooses the mode, the pause at the end, a local or remote visit and how the pauses are
// answered; the rest is the screen file.
#include <string>

#include "door/show_file.h"
#include "fuzz_bytes.h"
#include "game_files.h"
#include "support/door_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes = qz::fuzz::bytesOf(data, size);
  unsigned choice = 0;
  if (!bytes.empty()) {
    choice = static_cast<unsigned char>(bytes[0]);
    bytes.remove_prefix(1);
  }
  const qz::fuzz::GameDirectory gameDir({{"lot1.dat", std::string(bytes)}});
  const auto mode = static_cast<qz::i16>(choice % 3);
  const auto pauseAtEnd = static_cast<qz::i16>(choice / 3 % 2);
  const bool local = choice / 6 % 2 == 1;
  const std::string answer = choice / 12 % 2 == 1 ? "E\r" : "\r";

  qz::test::DoorHarness harness;
  local ? harness.localVisit() : harness.remoteCaller();
  // One answer for every pause a file of this many lines can make, and one more for the end.
  const std::size_t pauses = bytes.size() / 21 + 2;
  for (std::size_t i = 0; i < pauses; ++i) {
    if (local) {
      for (char c : answer) harness.press(std::string(1, c));
    } else {
      harness.type(answer);
    }
  }
  harness.run([&] { qz::ShowFile(harness.v, " LOT1.DAT ", pauseAtEnd, mode); });
  return 0;
}
