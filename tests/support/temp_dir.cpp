/*
 * Makes a directory under /tmp, moves the process into it, and on destruction moves back and
 * deletes it with all its content.
 */
#include "support/temp_dir.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace qz::test {

TempDir::TempDir() {
  char pattern[] = "/tmp/qztest-XXXXXX";
  // mkdtemp overwrites the six X's in place, hence the writable array, and path_ can be taken only
  // afterwards.
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // Leaves before deleting; the error codes keep the destructor from throwing.
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(file(name), std::ios::binary);
  out << bytes;
}

std::string TempDir::read(const std::string& name) const {
  return readBytes(file(name));
}

bool TempDir::exists(const std::string& name) const {
  return std::filesystem::exists(file(name));
}

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace qz::test
