// Text output to both screens: the caller's terminal (ANSI or plain) and the sysop's console,
// at the tracked cursor, in colour, with colour mark-up.
#pragma once

#include <cstdint>
#include <string_view>

namespace qz {

// Shows `text` in fg on bg at (row, col) (0 keeps the tracked row or column). Flags are on when
// nonzero: blink, beep (a BEL for the caller), newline (NewLines 1 after), markup. center 1
// centres the visible text; caseMode 1 upper-cases, -1 lower-cases.
void Display(std::string_view text, std::int16_t fg, std::int16_t bg, std::int16_t blink,
             std::int16_t beep, std::int16_t row, std::int16_t col, std::int16_t newline,
             std::int16_t center, std::int16_t caseMode, std::int16_t markup);

// `count` line breaks on both screens; the tracked cursor ends at column 1 of at most row 23.
void NewLines(std::int16_t count);

// Clears both screens, puts the cursor at row 1, column 1 and repaints the status line.
void ClearScreen(std::int16_t bg);

// Clears from (row, col) to the end of that line on both screens.
void ClrEol(std::int16_t row, std::int16_t col, std::int16_t bg);

}  // namespace qz
