#include "gamedata/file_commands.h"

#include "storage/files.h"
#include "system/runtime_error.h"

namespace qz::gamedata {

namespace {

// Reads a file as the journal leaves it, or notes why it could not be read.
bool readInto(const std::string& name, platform::Journal& journal, std::string& bytes,
              Problems& problems) {
  try {
    bytes = journal.read(name);
    return true;
  } catch (const RuntimeError& error) {
    problems.push_back(error.describe());
    return false;
  }
}

}  // namespace

Problems copyCommand(const std::string& from, const std::string& to, platform::Journal& journal) {
  Problems problems;
  journal.copy(from, to,
               [&problems](const RuntimeError& error) { problems.push_back(error.describe()); });
  return problems;
}

std::optional<std::string> joinedText(const std::vector<std::string>& from,
                                      platform::Journal& journal, Problems& problems) {
  std::string joined;
  bool any = false;
  for (const auto& name : from) {
    std::string bytes;
    if (!readInto(name, journal, bytes, problems)) continue;
    joined += platform::textPart(bytes);
    any = true;
  }
  if (!any) return std::nullopt;
  return joined;
}

Problems joinCommand(const std::vector<std::string>& from, const std::string& to,
                     platform::Journal& journal) {
  Problems problems;
  journal.join(from, to,
               [&problems](const RuntimeError& error) { problems.push_back(error.describe()); });
  return problems;
}

Problems deleteCommand(const std::string& name, platform::Journal& journal) {
  if (!journal.exists(name)) return {RuntimeError{kErrFileNotFound, 0, name}.describe()};
  journal.remove(name);
  return {};
}

TypedText typeCommand(const std::string& name) {
  TypedText typed;
  try {
    typed.text = platform::textPart(platform::readFile(name));
  } catch (const RuntimeError& error) {
    typed.problems.push_back(error.describe());
  }
  return typed;
}

}  // namespace qz::gamedata
