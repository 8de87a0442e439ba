// The caller's names as the visit keeps them, made fit once when the drop file has been read, so
// that screens, the game's files, the lists and WHO all spell a caller the same way: the game's
// records hold names in double quotes, so a double quote becomes an apostrophe; the door's
// character set is CP437, so a name a UTF-8 host wrote (valid UTF-8 beyond ASCII) is converted,
// '?' for a character CP437 has not. Any other bytes are taken as CP437 already.
#pragma once

#include <string>
#include <string_view>

#include "caller/caller_record.h"

namespace qz {

std::string fittedName(std::string_view name);

// The record's names (full, first, last, alias) made fit; the record keeps the drop file's
// spelling of each (nameSpellings), which the writers put back.
void fitCallerNames(CallerRecord& r);

}  // namespace qz
