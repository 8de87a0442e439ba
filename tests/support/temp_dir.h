// A fresh temporary directory that becomes the current directory for one test, as the game
// directory does for the program.
#pragma once

#include <string>

namespace qz::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;  // "" when missing
  bool exists(const std::string& name) const;

 private:
  std::string path_;
  std::string previous_;
};

// Every regular file of a directory (name -> bytes), for comparing whole game directories.
std::string readBytes(const std::string& path);

}  // namespace qz::test
