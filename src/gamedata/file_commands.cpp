#include "gamedata/file_commands.h"

#include "platform/files.h"
#include "platform/runtime_error.h"

namespace qz::gamedata {

namespace {

// Reads a file, or notes why it could not be read.
bool readInto(const std::string& name, std::string& bytes, Problems& problems) {
  try {
    bytes = platform::readFile(name);
    return true;
  } catch (const RuntimeError& error) {
    problems.push_back(error.describe());
    return false;
  }
}

void writeOrNote(const std::string& name, const std::string& bytes, Problems& problems) {
  try {
    platform::writeFileAtomic(name, bytes);
  } catch (const RuntimeError& error) {
    problems.push_back(error.describe());
  }
}

}  // namespace

Problems copyCommand(const std::string& from, const std::string& to) {
  Problems problems;
  std::string bytes;
  if (readInto(from, bytes, problems)) writeOrNote(to, bytes, problems);
  return problems;
}

Problems joinCommand(const std::vector<std::string>& from, const std::string& to) {
  Problems problems;
  std::string joined;
  bool any = false;
  for (const auto& name : from) {
    std::string bytes;
    if (!readInto(name, bytes, problems)) continue;
    joined += platform::textPart(bytes);
    any = true;
  }
  if (any) writeOrNote(to, joined, problems);
  return problems;
}

Problems deleteCommand(const std::string& name) {
  if (!platform::fileExists(name)) return {RuntimeError{kErrFileNotFound, 0, name}.describe()};
  if (!platform::removeFile(name)) return {RuntimeError{kErrPermissionDenied, 0, name}.describe()};
  return {};
}

TypedText typeCommand(const std::string& name) {
  TypedText typed;
  std::string bytes;
  if (readInto(name, bytes, typed.problems)) typed.text = platform::textPart(bytes);
  return typed;
}

}  // namespace qz::gamedata
