// The drop file as a whole: which format a path names, its reader at start-up and its writer at
// the exit. The format is chosen from the upper-cased path; the file itself is opened under the
// name it has on disk.
#pragma once

#include "caller/caller_record.h"
#include "dropfile/require_drop_file.h"
#include "system/clock.h"

namespace qz {

// The format the (upper-cased) path names, kDropNone when it names none. The tests run in a fixed
// order and the first that matches wins.
DropFileKind dropFileKindFor(const std::string& upperPath);

// Chooses the format from r.dropFilePath and runs its reader (USERINFO.DAT: the DOOR.SYS beside
// it first). False, with nothing read, when the path names no format. A file that is refused
// (see DropFileRefusal), or gives no caller's name or a node below 1, is reported and ends the
// program.
bool readDropFile(CallerRecord& r, const DropFileReading& reading);

// Writes back the file of r.dropFileKind; CHAIN.TXT, GTUSER.BBS and DOOR32.SYS are left as they
// are. False for a kind no reader sets (nothing written).
bool writeDropFile(const CallerRecord& r, platform::Clock& clock);

}  // namespace qz
