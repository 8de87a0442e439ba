// The check that a drop file is there before its reader opens it, and the PCBoard reader's own
// end on an unusable PCBOARD.SYS. The readers show nothing themselves: they tell a reporter,
// which the door hands them at start-up, and the program ends.
#pragma once

#include <string>

#include "caller/caller_record.h"
#include "system/clock.h"

namespace qz {

// A drop file the door will not take: not a regular file, larger than any drop file, not text,
// no caller in it, a value the door uses that its field cannot hold. `code` is the error it ends
// with, `reason` says why in a few words ("a folder, not a file"), `file` is the file it concerns
// (empty: the drop file being read).
struct DropFileRefusal {
  i16 code = 0;
  std::string reason;
  std::string file;
};

// How the readers tell the sysop that they cannot go on. When a report returns, the reader ends
// the program (ProgramEnd, exit code 1).
class DropFileReporter {
 public:
  virtual ~DropFileReporter() = default;
  // No file at `path`; `location` is the reader's, for the error log.
  virtual void missingDropFile(const std::string& path, i16 location) = 0;
  // USERS.SYS was named and the PCBOARD.SYS beside it is missing or shorter than its record.
  virtual void unreadablePcboardSys() = 0;
  // The drop file at `path` is refused (see DropFileRefusal).
  virtual void refusedDropFile(const std::string& path, i16 location,
                               const DropFileRefusal& refusal) = 0;
};

// What a reader needs of the program around it: the clock (the formats that record the time of
// the call), and whom it tells when it cannot go on (nullptr: the program ends unreported).
struct DropFileReading {
  platform::Clock& clock;
  DropFileReporter* reporter = nullptr;
};

// Returns when something is at that path (names matched without regard to case): what it is and
// whether it can be read is for the reader to find. Only a path where nothing is reports the
// missing file and ends the program.
void requireDropFile(const std::string& path, i16 location, DropFileReporter* reporter);

// Reports the refusal of the drop file at `path` and ends the program.
[[noreturn]] void reportRefusedDropFile(const std::string& path, i16 location,
                                        const DropFileRefusal& refusal, DropFileReporter* reporter);

// Reports an unusable PCBOARD.SYS and ends the program.
[[noreturn]] void reportUnreadablePcboardSys(DropFileReporter* reporter);

}  // namespace qz
