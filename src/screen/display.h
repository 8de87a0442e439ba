// Text output to both screens: the caller's terminal (ANSI or plain) and the sysop's console,
// at the tracked cursor, in colour, with colour mark-up.
#pragma once

#include <cstdint>
#include <string_view>

namespace qz {

struct ScreenVisit;

// A PC text colour: 0 to 15 (a background uses 0 to 7). A constant converts to it, so options
// read `.fg = 15`; a colour known only at run time is made with Color::fromNumber, so that a row,
// a column or a count cannot pass for a colour unnoticed.
class Color {
 public:
  constexpr Color() = default;
  consteval Color(int number) : number_(static_cast<std::int16_t>(number)) {}
  static constexpr Color fromNumber(std::int16_t number) {
    Color color;
    color.number_ = number;
    return color;
  }
  constexpr std::int16_t number() const { return number_; }

 private:
  std::int16_t number_ = 0;
};

enum class TextCase { Keep, Upper, Lower };

// Everything but the text is off, 0 or black unless named.
struct DisplayOptions {
  Color fg{};
  Color bg{};
  bool blink = false;
  bool beep = false;     // a BEL for the caller
  std::int16_t row = 0;  // 0 keeps the tracked row
  std::int16_t col = 0;  // 0 keeps the tracked column
  bool newline = false;  // NewLines 1 after the text
  bool center = false;   // centres the visible text on its row
  TextCase textCase = TextCase::Keep;
  bool markup = false;  // colour mark-up in the text
};

class Painter;
struct PaintState;  // screen/paint.h

// The screen state a painting starts from: the tracked cursor, the raw-text switch and the
// caller's and sysop's switches as they stand.
PaintState CurrentPaintState(ScreenVisit& v);
// Sends a painting to both screens and keeps the cursor and raw-text switch it ended with.
void ShowPainting(ScreenVisit& v, const Painter& painter);

// Shows `text` on both screens at the tracked cursor or (row, col), in fg on bg.
void Display(ScreenVisit& v, std::string_view text, const DisplayOptions& options);

// `count` line breaks on both screens; the tracked cursor ends at column 1 of at most row 23.
void NewLines(ScreenVisit& v, std::int16_t count);

// Clears both screens, puts the cursor at row 1, column 1 and repaints the status line.
void ClearScreen(ScreenVisit& v, Color bg);

// Clears from (row, col) to the end of that line on both screens.
void ClrEol(ScreenVisit& v, std::int16_t row, std::int16_t col, Color bg);

}  // namespace qz
