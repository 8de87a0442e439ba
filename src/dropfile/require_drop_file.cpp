#include "dropfile/require_drop_file.h"

#include "platform/files.h"
#include "platform/runtime_error.h"
#include "screen/error_handler.h"

namespace qz {

void requireDropFile(const std::string& path, i16 location) {
  if (platform::fileExists(path)) return;
  ErrorHandler(location, kErrFileNotFound);
}

void reportUnreadablePcboardSys() {
  throw ProgramEnd{0};
}

}  // namespace qz
