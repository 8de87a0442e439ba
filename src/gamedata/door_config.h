// qzlotto.cfg: where the BBS leaves its drop file, the BBS's name and the sysop's name. The utility
// writes it; the door's start-up reads it through DoorConfigFile.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace qz::platform {
class LineReader;
}

namespace qz::gamedata {

struct DoorConfig {
  std::string dropFilePath;  // as written; the door puts in the BBS's environment variables
  std::string bbsName;
  std::string sysopFirstName;
  std::string sysopLastName;
};

// The characters the caller's terminal takes, from the optional line after the ones a format
// needs: line 5 (line 7 for GTUSER.BBS, whose lines 5 and 6 are port and node).
enum class CallerCharset { Unset, Cp437, Utf8 };

// "UTF8" or "CP437" (any case, blanks around it); anything else leaves the default.
CallerCharset charsetNamedBy(std::string_view line);

// Replaces qzlotto.cfg in the current directory with the four values as plain lines.
void saveDoorConfig(const DoorConfig& config);

// A door configuration file opened by the door: its four lines read at once (blanks stripped),
// the file left open for the lines that follow them (GTUSER.BBS callers take port and node from
// there). A missing file or a line short is a RuntimeError naming the path.
class DoorConfigFile {
 public:
  explicit DoorConfigFile(const std::string& path);
  ~DoorConfigFile();
  DoorConfigFile(const DoorConfigFile&) = delete;
  DoorConfigFile& operator=(const DoorConfigFile&) = delete;

  const DoorConfig& values() const { return values_; }
  // The next line after the four, as written; false at the end of the file.
  bool nextLine(std::string& line);
  // The next line as the caller's charset; Unset at the end of the file.
  CallerCharset nextCharsetLine();

 private:
  std::string requiredLine();

  std::unique_ptr<platform::LineReader> reader_;
  DoorConfig values_;
};

}  // namespace qz::gamedata
