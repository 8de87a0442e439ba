// The journal's list of changes: one line per step, the run's name and a checksum of the whole,
// so that a list torn by a crash, or left by an older run, does not parse.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qz::platform::journal {

enum class Kind { Replace, Remove, Append, Bulletin };

// One step of a journal, as its list records it.
struct Step {
  Kind kind = Kind::Replace;
  int n = 0;
  std::string path;
  std::uint64_t size = 0;  // of <n>.new
  std::uint64_t sum = 0;
  bool hadOld = false;  // the file existed before the run
  mode_t mode = 0644;
  std::int64_t position = 0;     // append: where the new bytes go
  std::uint64_t suffixSize = 0;  // append: the Ctrl-Z run that ended the file
  bool inPlace = false;          // bulletin: rewritten in place, its folder not writable
  std::string temp;              // bulletin: the temporary file beside it
  std::uint64_t keepSize = 0;    // bulletin: <n>.keep, the bulletin as it was
  std::uint64_t keepSum = 0;
};

// Paths and names in the list and the folder: every byte that could end or split a field is
// written %XX. unescaped() is false for a text escaped() cannot have made.
std::string escaped(std::string_view text);
bool unescaped(std::string_view text, std::string& out);

// The run's name, its steps and the checksum of all of it, as one text.
std::string listText(const std::string& run, const std::vector<Step>& steps);
// False for a list that is torn, stale or not one at all.
bool parseList(const std::string& text, std::string& run, std::vector<Step>& steps);

}  // namespace qz::platform::journal
