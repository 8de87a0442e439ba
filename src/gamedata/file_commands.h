// The copies, joins, deletes and `type` of the drawing and the reset, done in-process with the
// effect a DOS command interpreter's copy, del and type have; no command line is ever built.
// Nothing here stops the run: each operation yields the short lines that report what failed,
// for the caller to show.
#pragma once

#include <string>
#include <vector>

namespace qz::gamedata {

using Problems = std::vector<std::string>;

// The destination becomes an exact copy of the source ("copy a b").
Problems copyCommand(const std::string& from, const std::string& to);

// The destination becomes the sources joined in order, each up to its first Ctrl-Z, as a text
// copy does ("copy a+b+c d"). A missing source is reported and left out; with none left the
// destination is not touched.
Problems joinCommand(const std::vector<std::string>& from, const std::string& to);

// Deletes the file ("del a"); a missing file is reported.
Problems deleteCommand(const std::string& name);

// The text of a file up to its first Ctrl-Z ("type a"), or the problem that kept it unread.
struct TypedText {
  std::string text;
  Problems problems;
};
TypedText typeCommand(const std::string& name);

}  // namespace qz::gamedata
