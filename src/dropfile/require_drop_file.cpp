#include "dropfile/require_drop_file.h"

#include <sys/stat.h>

#include <cerrno>

#include "storage/files.h"
#include "system/runtime_error.h"

namespace qz {

void requireDropFile(const std::string& path, i16 location, DropFileReporter* reporter) {
  // A folder, a FIFO or a file that cannot be read is there: its reader refuses it by name.
  struct stat st {};
  if (!path.empty() && ::stat(platform::resolvePath(path).c_str(), &st) == 0) return;
  if (!path.empty() && errno != ENOENT) return;
  if (reporter != nullptr) reporter->missingDropFile(path, location);
  throw ProgramEnd{1};
}

void reportRefusedDropFile(const std::string& path, i16 location, const DropFileRefusal& refusal,
                           DropFileReporter* reporter) {
  if (reporter != nullptr) reporter->refusedDropFile(path, location, refusal);
  throw ProgramEnd{1};
}

void reportUnreadablePcboardSys(DropFileReporter* reporter) {
  if (reporter != nullptr) reporter->unreadablePcboardSys();
  throw ProgramEnd{1};
}

}  // namespace qz
