// The steps of docs/install.md that set up a game directory, taken from the guide itself and run
// on the files of share/, make a game whose reset and first night complete: status 0, nothing on
// standard error, both bulletins written where the sample sysop.cfg names them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "nightly_process.h"
#include "storage/files.h"

namespace qz::test {
namespace {

const std::string kShare = QZ_SHARE;

// The commands of the guide's section "Set up a game directory" that copy and make files (its
// first shell block), with their comments taken off.
std::vector<std::string> setUpCommands() {
  const std::string guide = readBytes(kShare + "/../docs/install.md");
  const std::size_t section = guide.find("## 2. Set up a game directory");
  const std::size_t start = guide.find("```sh\n", section);
  const std::size_t end = guide.find("```", start + 6);
  if (section == std::string::npos || start == std::string::npos || end == std::string::npos) {
    return {};
  }
  std::istringstream block(guide.substr(start + 6, end - start - 6));
  std::vector<std::string> commands;
  for (std::string line; std::getline(block, line);) {
    if (!line.starts_with("cp ") && !line.starts_with("mkdir ")) continue;
    line = line.substr(0, line.find(" #"));
    for (std::size_t at; (at = line.find("/usr/share/qzlotto")) != std::string::npos;) {
      line.replace(at, std::string_view("/usr/share/qzlotto").size(), kShare);
    }
    commands.push_back(line);
  }
  return commands;
}

TEST(InstallSteps, TheGuidesGameDirectoryResetsAndDrawsWithStatusZero) {
  const auto commands = setUpCommands();
  ASSERT_FALSE(commands.empty()) << "no cp or mkdir in the guide's set-up steps";
  TempDir dir;
  for (const auto& command : commands) {
    const ProcessResult step = runProgram("/bin/sh", {"-c", command});
    ASSERT_EQ(step.status, 0) << command << ": " << step.err;
  }
  const ProcessResult reset = runQzlotto("UTILITY", "1\n\n4\n");
  EXPECT_EQ(reset.status, 0) << reset.err;
  EXPECT_EQ(reset.err, "");
  const ProcessResult night = runQzlotto("LOTTO");
  EXPECT_EQ(night.status, 0) << night.err;
  EXPECT_EQ(night.err, "");
  const auto config = platform::splitTextLines(dir.read("sysop.cfg"));
  ASSERT_GE(config.size(), 8u);
  const std::string body = dir.read("lbull.txt");
  EXPECT_EQ(dir.read(config[6]), std::string(platform::textPart(dir.read("lottoc.dat"))) + body);
  EXPECT_EQ(dir.read(config[7]), std::string(platform::textPart(dir.read("lottom.dat"))) + body);
}

}  // namespace
}  // namespace qz::test
