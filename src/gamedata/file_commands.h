// The copies, joins, deletes and `type` of the drawing and the reset, done in-process with the
// effect a DOS command interpreter's copy, del and type have; no command line is ever built.
// They read and change the game directory as the run's journal leaves it, so every change is
// part of the run's one step. A missing source (one that is not there at all) does not stop the
// run: each operation yields the short lines that report it, for the caller to show. A source
// that is there but cannot be read or is not a regular file, and a destination that cannot be
// written, do: they throw RuntimeError naming the file, and the run changes nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "storage/journal.h"

namespace qz::gamedata {

using Problems = std::vector<std::string>;

// The destination becomes an exact copy of the source ("copy a b").
Problems copyCommand(const std::string& from, const std::string& to, platform::Journal& journal);

// The sources joined in order, each up to its first Ctrl-Z, as a text copy does ("copy a+b+c
// d"); a missing source is reported and left out. Nothing when no source is left.
std::optional<std::string> joinedText(const std::vector<std::string>& from,
                                      platform::Journal& journal, Problems& problems);

// The destination becomes the sources joined ("copy a+b+c d"); with no source left it is not
// touched.
Problems joinCommand(const std::vector<std::string>& from, const std::string& to,
                     platform::Journal& journal);

// Deletes the file ("del a"); a missing file is reported.
Problems deleteCommand(const std::string& name, platform::Journal& journal);

// The text of a file up to its first Ctrl-Z ("type a"), or the line saying it is not there.
struct TypedText {
  std::string text;
  Problems problems;
};
TypedText typeCommand(const std::string& name);

}  // namespace qz::gamedata
