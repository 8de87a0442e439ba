// The drop-file readers' reports as the sysop sees them: a message on the local console, a pause,
// and for a missing drop file the error handler.
#pragma once

#include "dropfile/require_drop_file.h"

namespace qz {

struct Visit;

// What start-up hands the readers to tell the sysop through the visit's console.
class DropFileReports final : public DropFileReporter {
 public:
  explicit DropFileReports(Visit& v) : v_(v) {}

  // "Error reading System File!!", the pause, then error 53 at the reader's location.
  void missingDropFile(const std::string& path, i16 location) override;
  void unreadablePcboardSys() override;
  // "Error reading System File!!" and the reason under it, the pause, then the refusal's error
  // at the reader's location.
  void refusedDropFile(const std::string& path, i16 location,
                       const DropFileRefusal& refusal) override;

 private:
  Visit& v_;
};

}  // namespace qz
