// Seeds: tests/fixtures/fuzz/command*.txt
// The words of a door visit's command line: the first word is the configuration path as
// written, and the other words count only where they stand alone.
#include <cstdlib>
#include <string>

#include "door/command_line.h"
#include "dropfile/drop_lines.h"
#include "fuzz_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string commandLine(qz::fuzz::bytesOf(data, size));
  const qz::DoorCommandLine words = qz::parseDoorCommandLine(commandLine);
  const std::size_t first = commandLine.find_first_not_of(' ');
  const std::string expected =
      first == std::string::npos ? ""
                                 : commandLine.substr(first, commandLine.find(' ', first) - first);
  if (words.configPath != expected) std::abort();
  if (words.irqDigit < -1 || words.irqDigit > 9) std::abort();
  // The first word is the path: it is a local visit only when it is LOCAL itself.
  if (words.local && commandLine.find(' ', first) == std::string::npos &&
      qz::dropfile::upperCase(expected) != "LOCAL") {
    std::abort();
  }
  return 0;
}
