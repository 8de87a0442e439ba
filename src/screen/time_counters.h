// The caller's time bookkeeping: minutes in the door, minutes used and minutes left now.
#pragma once

namespace qz {

struct ScreenVisit;

// Recomputes v.screen.MinutesInDoor and the caller record's minutesUsed and minutesLeftNow from the
// clock; corrects for a midnight passed during the call.
void UpdateTimeCounters(ScreenVisit& v);

}  // namespace qz
