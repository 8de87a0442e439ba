/*
 * Writes and reads the door's configuration as plain lines whose meaning lies in their order
 * alone. saveDoorConfig and the DoorConfigFile constructor must therefore keep the same order of
 * fields. One reader serves the constructor and the later calls, so each call goes on where the
 * last one stopped.
 */
#include "gamedata/door_config.h"

#include "gamedata/text_record.h"
#include "storage/files.h"
#include "system/dos_text.h"
#include "system/runtime_error.h"

namespace qz::gamedata {

void saveDoorConfig(const DoorConfig& config) {
  platform::writeFileAtomic("qzlotto.cfg",
                            plainLine(config.dropFilePath) + plainLine(config.bbsName) +
                                plainLine(config.sysopFirstName) + plainLine(config.sysopLastName));
}

CallerCharset charsetNamedBy(std::string_view line) {
  const std::string name = platform::upperCase(platform::stripBlanks(std::string(line)));
  if (name == "UTF8") return CallerCharset::Utf8;
  if (name == "CP437") return CallerCharset::Cp437;
  return CallerCharset::Unset;
}

DoorConfigFile::DoorConfigFile(const std::string& path)
    : reader_(std::make_unique<platform::LineReader>(path)) {
  values_.dropFilePath = platform::stripBlanks(requiredLine());
  values_.bbsName = platform::stripBlanks(requiredLine());
  values_.sysopFirstName = platform::stripBlanks(requiredLine());
  values_.sysopLastName = platform::stripBlanks(requiredLine());
}

// Defined here because unique_ptr needs the complete LineReader to delete it, and the header only
// declares that class.
DoorConfigFile::~DoorConfigFile() = default;

bool DoorConfigFile::nextLine(std::string& line) {
  return reader_->next(line);
}

CallerCharset DoorConfigFile::nextCharsetLine() {
  std::string line;
  // Reading uses up the line even when it names no known charset.
  return nextLine(line) ? charsetNamedBy(line) : CallerCharset::Unset;
}

std::string DoorConfigFile::requiredLine() {
  std::string line;
  // An empty line counts as a value; only a missing one throws.
  if (!reader_->next(line)) throw RuntimeError{kErrInputPastEnd, 0, reader_->path()};
  return line;
}

}  // namespace qz::gamedata
