// Seeds: tests/fixtures/door/qzlotto.cfg tests/fixtures/fuzz/qzlotto-*.cfg
// A door visit's start-up reading any door configuration file, in-process on the fake platform
// of the door tests, with a drop file of every text format in the game directory. The drop-file
// path is kept inside the game directory: outside it, start-up would read whatever the machine
// holds there.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include "door/door_start_up.h"
#include "fuzz_bytes.h"
#include "game_files.h"
#include "support/door_harness.h"
#include "support/temp_dir.h"

namespace {

// Under their names in the game directory, from the fixtures of the door and drop-file tests.
const char* const kDropFiles[] = {
    "door/door.sys",       "dropfile/callinfo.bbs", "dropfile/chain.txt",  "dropfile/dorinfo1.def",
    "dropfile/gtuser.bbs", "dropfile/sfdoors.dat",  "dropfile/tribbs.sys", "dropfile/userinfo.dat"};

qz::fuzz::GameFiles dropFiles() {
  qz::fuzz::GameFiles files;
  for (std::string fixture : kDropFiles) {
    const std::string bytes = qz::test::readBytes(std::string(QZ_FIXTURES) + "/" + fixture);
    if (bytes.empty()) std::abort();  // a fixture moved: the target would test nothing
    files[fixture.substr(fixture.find('/') + 1)] = bytes;
  }
  return files;
}

// The first line is the drop-file path: no "/" in it, so it names a file of this directory.
std::string withLocalDropFile(std::string config) {
  const std::size_t end = config.find_first_of(std::string("\n\x1a", 2));
  for (std::size_t i = 0; i < std::min(end, config.size()); ++i) {
    if (config[i] == '/') config[i] = '\\';
  }
  return config;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Start-up puts these into the drop-file path and takes the interrupt line from IRQ.
  for (const char* name : {"PCBDRIVE", "PCBDIR", "PCBNODE", "WCNODEID", "IRQ", "PCBDAT"}) {
    ::unsetenv(name);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const qz::fuzz::GameFiles drop = dropFiles();
  std::string_view bytes = qz::fuzz::bytesOf(data, size);
  // The first byte chooses the command line's words after the configuration path.
  static const char* const kWords[] = {"", " FD", " /5", " %IRQ% /", " FD /3"};
  const char* words = "";
  if (!bytes.empty()) {
    words = kWords[static_cast<unsigned char>(bytes[0]) % std::size(kWords)];
    bytes.remove_prefix(1);
  }
  qz::fuzz::GameFiles files = drop;
  files["qzlotto.cfg"] = withLocalDropFile(std::string(bytes));
  const qz::fuzz::GameDirectory gameDir(files);

  qz::test::DoorHarness harness;
  harness.v.machine.kernelRelease = [] { return std::string("6.1.0-18-amd64"); };
  harness.run([&] { qz::doorStartUp(harness.v, std::string("qzlotto.cfg") + words); });
  return 0;
}
