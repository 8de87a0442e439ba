// The caller's time bookkeeping: minutes in the door, minutes used and minutes left now.
#pragma once

namespace qz {

struct ScreenVisit;

// Recomputes v.screen.MinutesInDoor and the caller record's minutesUsed and minutesLeftNow from the
// clock; corrects for a midnight passed during the call.
void UpdateTimeCounters(ScreenVisit& v);

// Changes the caller record's timeAdjustment by `minutes` (less than 0: more time left), held so
// that it stays a 16-bit value and the minutes left it gives stay within 16 bits too: a sysop who
// keeps giving time reaches the most that can be given, and no more.
void AdjustTime(ScreenVisit& v, int minutes);

}  // namespace qz
