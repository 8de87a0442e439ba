// The PC keyboard's scan codes of the extended keys the door knows: an extended key reaches it
// as a NUL followed by one of these, from a terminal's escape sequence (the key decoder), from a
// watcher, or from the caller's side (the cursor keys as words). Each code is spelled here only.
#pragma once

namespace qz::platform {

enum class ScanCode : unsigned char {
  AltX = 0x2D,
  AltN = 0x31,
  F1 = 0x3B,
  F2 = 0x3C,
  F3 = 0x3D,
  F4 = 0x3E,
  F5 = 0x3F,
  F6 = 0x40,
  F7 = 0x41,
  F8 = 0x42,
  F9 = 0x43,
  F10 = 0x44,
  Home = 0x47,
  Up = 0x48,
  PgUp = 0x49,
  Left = 0x4B,
  Right = 0x4D,
  End = 0x4F,
  Down = 0x50,
  PgDn = 0x51,
  Ins = 0x52,
  Del = 0x53,
  F11 = 0x85,
  F12 = 0x86,
};

// The byte that follows the NUL.
constexpr unsigned char scanByte(ScanCode code) {
  return static_cast<unsigned char>(code);
}

}  // namespace qz::platform
