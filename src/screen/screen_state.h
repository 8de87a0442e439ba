// The screen state of a visit: the tracked cursor, the mark-up switch, the status line's help
// flag, the minutes in the door, how the last input ended and the saved local screen.
#pragma once

#include <array>
#include <cstdint>

namespace qz {

struct ScreenState {
  // Where the next output goes on both screens: rows 1 to 23, columns 1 to 80.
  std::int16_t CurRow = 1;
  std::int16_t CurCol = 1;
  // 1: the next Display leaves colour mark-up alone (the input echo sets it); Display clears it.
  std::int16_t RawText = 0;
  // 1 while the function-key help occupies the status rows.
  std::int16_t HelpShown = 0;
  // Minutes since the door started, as the time counters last found them.
  std::int16_t MinutesInDoor = 0;
  // The last input's result was a lone CR. The input routine sets it; it is kept here, with the
  // cursor, because NewLines reads it: such a caller has had the line feed already, so the extra
  // line that scrolls a 24-line screen at the bottom is not sent.
  bool lastInputLoneCr = false;
  // The caller's cursor may stand past the last column: the last text sent filled column 80.
  // The next line break takes that into account (PaintState::pastLastColumn).
  bool callerPastLastColumn = false;
  // A saved local screen, 25 rows of 80 cells: character in the low byte, attribute in the high.
  std::array<std::uint16_t, 2000> ScreenBuf{};
};

}  // namespace qz
