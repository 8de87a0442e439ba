// Turns the bytes a terminal's keyboard sends into the keys of a PC keyboard: an ordinary key is
// its one character, an extended key a NUL followed by its scan code. Pure: bytes in, keys out.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace qz::platform {

class KeyDecoder {
 public:
  // How long to wait for the rest of an escape sequence before an Esc counts as a key.
  static constexpr int kEscapeWaitMillis = 50;

  void feed(unsigned char byte);
  void feed(const std::string& bytes) {
    for (char b : bytes) feed(static_cast<unsigned char>(b));
  }
  // Nothing more arrived within the escape wait: a lone Esc is the key 27, Esc and one more
  // byte an Alt key; a sequence broken off is dropped.
  void timeout();

  // True while the bytes of an escape sequence are still arriving.
  bool pending() const { return !sequence_.empty(); }
  bool hasKey() const { return !keys_.empty(); }
  // The oldest decoded key; "" when there is none.
  std::string nextKey();

 private:
  void finishSequence();
  void push(std::string key) { keys_.push_back(std::move(key)); }

  std::string sequence_;     // from the Esc on
  bool discarding_ = false;  // inside an over-long sequence
  std::deque<std::string> keys_;
};

// The scan code of a key the PC keyboard does not have, or that has no use in the door (a
// shifted or Ctrl cursor key, the keypad): it acts on nothing but counts as the sysop's key.
constexpr unsigned char kOtherKeyScanCode = 0xFF;

// The scan code for a complete escape sequence (Esc included): the PC's for the keys it has
// (Alt with a letter or digit too), kOtherKeyScanCode for every other; 0 for no sequence.
unsigned char scanCodeFor(const std::string& sequence);

}  // namespace qz::platform
