// The check that a drop file is there before its reader opens it, and the PCBoard reader's own
// end on an unusable PCBOARD.SYS. The readers show nothing themselves: they tell a reporter,
// which the door installs at start-up, and the program ends.
#pragma once

#include <string>

#include "caller/caller_record.h"

namespace qz {

// How the readers tell the sysop that they cannot go on. When a report returns, the reader ends
// the program (ProgramEnd, exit code 1).
class DropFileReporter {
 public:
  virtual ~DropFileReporter() = default;
  // No file at `path`; `location` is the reader's, for the error log.
  virtual void missingDropFile(const std::string& path, i16 location) = 0;
  // USERS.SYS was named and the PCBOARD.SYS beside it is missing or shorter than its record.
  virtual void unreadablePcboardSys() = 0;
};

// The reporter the readers tell from now on; nullptr (the start) ends the program unreported.
void installDropFileReporter(DropFileReporter* reporter);

// Returns when a file of that path exists (names matched without regard to case). Otherwise
// reports the missing file and ends the program.
void requireDropFile(const std::string& path, i16 location);

// Reports an unusable PCBOARD.SYS and ends the program.
[[noreturn]] void reportUnreadablePcboardSys();

}  // namespace qz
