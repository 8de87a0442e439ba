/*
 * Words the game log's lines and appends them, a caller's entry straight to the file and a
 * maintenance run's line through its journal.
 */
#include "gamedata/lotto_log.h"

#include "gamedata/text_record.h"
#include "storage/files.h"

namespace qz::gamedata {

std::string entryLogText(std::string_view userName, const platform::LocalTime& now) {
  return std::string(userName) + " entered door on " + platform::dateText(now) + " at " +
         platform::timeText(now);
}

// Takes no lock of its own; markEnteredToday calls it with the game lock held.
void appendEntryLog(std::string_view userName, const platform::LocalTime& now) {
  platform::appendLines(kGameLogName, plainLine(entryLogText(userName, now)));
}

void appendMaintenanceLog(const platform::LocalTime& now, platform::Journal& journal) {
  journal.append(kGameLogName, plainLine("Maintenance run on " + platform::dateText(now) + " at " +
                                         platform::timeText(now)));
}

}  // namespace qz::gamedata
