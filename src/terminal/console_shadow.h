// The local console's shadow screen: a libvterm model of 80 x 25 cells that sees every byte
// the console is given, so the door can read its screen back as PC cells. The model is made
// when the screen is first read (or once 16 KB wait for it) and given every byte fed before:
// the door's first screen reaches the caller without waiting for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace qz::platform {

inline constexpr int kConsoleRows = 25;
inline constexpr int kConsoleCols = 80;

struct CursorPos {
  int row = 1;
  int col = 1;
  bool operator==(const CursorPos&) const = default;
};

class ConsoleShadow {
 public:
  ConsoleShadow();
  ~ConsoleShadow();
  ConsoleShadow(const ConsoleShadow&) = delete;
  ConsoleShadow& operator=(const ConsoleShadow&) = delete;

  // UTF-8 text with ANSI sequences.
  void feed(std::string_view utf8);
  // A PC cell (CP437 character in the low byte, text attribute in the high byte) at row, col
  // counted from 1. Outside the screen: a blank in light grey on black.
  std::uint16_t cell(int row, int col) const;
  CursorPos cursor() const;
  // The attribute text written now would get.
  std::uint8_t penAttribute() const;

 private:
  // The model, made (and given the bytes waiting for it) on first use.
  VTerm* model() const;

  // Where the bytes fed so far leave a control sequence: libvterm keeps at most 16 parameters
  // of one and writes past its array on more, so the shadow never passes it more.
  enum class Sequence : std::uint8_t { None, Escape, Parameters, Tail };
  // Appends the bytes to `kept`.
  void keepWithinLimits(std::string_view utf8, std::string& kept);

  mutable VTerm* vt_ = nullptr;
  mutable VTermScreen* screen_ = nullptr;
  // The bytes (within limits) given before the model was made.
  mutable std::string waiting_;
  Sequence sequence_ = Sequence::None;
  int separators_ = 0;     // of the parameters so far
  bool dropping_ = false;  // the parameters past the last one kept
};

}  // namespace qz::platform
