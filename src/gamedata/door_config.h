// qzlotto.cfg: where the BBS leaves its drop file, the BBS's name and the sysop's name. The utility
// writes it; the door's start-up reads it through DoorConfigFile.
#pragma once

#include <memory>
#include <string>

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

 private:
  std::string requiredLine();

  std::unique_ptr<platform::LineReader> reader_;
  DoorConfig values_;
};

}  // namespace qz::gamedata
