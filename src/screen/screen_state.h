// The screen layer's process-wide values: the tracked cursor, the mark-up switch, the status
// line's help flag, the minutes in the door, the last input line and the saved local screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qz {

// Where the next output goes on both screens: rows 1 to 23, columns 1 to 80.
inline std::int16_t CurRow = 1;
inline std::int16_t CurCol = 1;
// 1: the next Display leaves colour mark-up alone (the input echo sets it); Display clears it.
inline std::int16_t RawText = 0;
// 1 while the function-key help occupies the status rows.
inline std::int16_t HelpShown = 0;
// Minutes since the door started, as the time counters last found them.
inline std::int16_t MinutesInDoor = 0;
// The result of the last input; written by the input routine, read by NewLines.
inline std::string InputLine;
// A saved local screen, 25 rows of 80 cells: character in the low byte, attribute in the high.
inline std::array<std::uint16_t, 2000> ScreenBuf{};

}  // namespace qz
