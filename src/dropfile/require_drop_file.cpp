#include "dropfile/require_drop_file.h"

#include "storage/files.h"
#include "system/runtime_error.h"

namespace qz {

void requireDropFile(const std::string& path, i16 location, DropFileReporter* reporter) {
  if (platform::fileExists(path)) return;
  if (reporter != nullptr) reporter->missingDropFile(path, location);
  throw ProgramEnd{1};
}

void reportUnreadablePcboardSys(DropFileReporter* reporter) {
  if (reporter != nullptr) reporter->unreadablePcboardSys();
  throw ProgramEnd{1};
}

}  // namespace qz
