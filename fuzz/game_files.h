// A game directory for a fuzz target: a temporary directory that is the current directory while
// one input runs and holds exactly the files that input puts there, so nothing one input wrote
// (an error log, a rewritten file) is seen by the next. The fuzzer's own relative paths (its
// corpus, its crash files) still mean what they meant between inputs.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace qz::fuzz {

using GameFiles = std::map<std::string, std::string>;

class GameDirectory {
 public:
  explicit GameDirectory(const GameFiles& files) : previous_(std::filesystem::current_path()) {
    static test::TempDir dir;  // removed at the fuzzer's exit
    std::filesystem::current_path(dir.path());
    std::vector<std::filesystem::path> stray;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (files.count(entry.path().filename().string()) == 0) stray.push_back(entry.path());
    }
    std::error_code ec;
    for (const auto& path : stray) std::filesystem::remove_all(path, ec);
    for (const auto& [name, bytes] : files) dir.write(name, bytes);
  }
  ~GameDirectory() { std::filesystem::current_path(previous_); }
  GameDirectory(const GameDirectory&) = delete;
  GameDirectory& operator=(const GameDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace qz::fuzz
