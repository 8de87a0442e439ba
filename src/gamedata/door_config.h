// qzlotto.cfg: where the BBS leaves its drop file, the BBS's name and the sysop's name. The door's
// start-up reads it; the utility writes it.
#pragma once

#include <string>

namespace qz::gamedata {

struct DoorConfig {
  std::string dropFilePath;
  std::string bbsName;
  std::string sysopFirstName;
  std::string sysopLastName;
};

// Replaces qzlotto.cfg in the current directory with the four values as plain lines.
void saveDoorConfig(const std::string& dropFilePath, const std::string& bbsName,
                    const std::string& sysopFirstName, const std::string& sysopLastName);

}  // namespace qz::gamedata
