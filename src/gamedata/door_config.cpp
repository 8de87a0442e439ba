#include "gamedata/door_config.h"

#include "gamedata/text_record.h"
#include "platform/files.h"

namespace qz::gamedata {

void saveDoorConfig(const std::string& dropFilePath, const std::string& bbsName,
                    const std::string& sysopFirstName, const std::string& sysopLastName) {
  platform::writeFileAtomic("qzlotto.cfg", plainLine(dropFilePath) + plainLine(bbsName) +
                                               plainLine(sysopFirstName) +
                                               plainLine(sysopLastName));
}

}  // namespace qz::gamedata
