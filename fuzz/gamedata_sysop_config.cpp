// Seeds: tests/fixtures/*/*/before/sysop.cfg share/sysop.cfg
// sysop.cfg as the door, the nightly run and the utility load it; what loads is saved as the
// utility does and must load again with the same text lines.
#include <cstdlib>

#include "fuzz_bytes.h"
#include "game_files.h"
#include "gamedata/sysop_config.h"
#include "system/runtime_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const qz::fuzz::GameDirectory gameDir(
      {{"sysop.cfg", std::string(qz::fuzz::bytesOf(data, size))}});
  qz::gamedata::SysopConfig config;
  try {
    config = qz::gamedata::loadSysopConfig();
  } catch (const qz::RuntimeError&) {
    return 0;  // a short file
  }
  qz::gamedata::saveSysopConfig(config);
  const qz::gamedata::SysopConfig again = qz::gamedata::loadSysopConfig();
  if (again.prize4Line1 != config.prize4Line1 ||
      again.monoBulletinPath != config.monoBulletinPath) {
    std::abort();
  }
  return 0;
}
