#include "terminal/key_decoder.h"

#include <string_view>

#include "terminal/scan_code.h"

namespace qz::platform {

namespace {

constexpr char kEsc = 27;
// Sequences longer than this are not keys; they are dropped rather than collected without end.
constexpr std::size_t kMaxSequence = 16;

struct KeySequence {
  std::string_view bytes;  // after the Esc
  ScanCode scanCode;
};

// One row a sequence: xterm (normal and application cursor keys), VT220 and the Linux console.
// The PC scan codes of the keys a terminal has and the PC keyboard too.
constexpr KeySequence kSequences[] = {
    {"[A", ScanCode::Up},     // Up
    {"OA", ScanCode::Up},     // Up, application mode
    {"[B", ScanCode::Down},   // Down
    {"OB", ScanCode::Down},   // Down, application mode
    {"[D", ScanCode::Left},   // Left
    {"OD", ScanCode::Left},   // Left, application mode
    {"[C", ScanCode::Right},  // Right
    {"OC", ScanCode::Right},  // Right, application mode
    {"[H", ScanCode::Home},   // Home, xterm
    {"OH", ScanCode::Home},   // Home, xterm application mode
    {"[1~", ScanCode::Home},  // Home, Linux console and VT220
    {"[7~", ScanCode::Home},  // Home, rxvt
    {"[F", ScanCode::End},    // End, xterm
    {"OF", ScanCode::End},    // End, xterm application mode
    {"[4~", ScanCode::End},   // End, Linux console and VT220
    {"[8~", ScanCode::End},   // End, rxvt
    {"[5~", ScanCode::PgUp},  // PgUp
    {"[6~", ScanCode::PgDn},  // PgDn
    {"[2~", ScanCode::Ins},   // Ins
    {"[3~", ScanCode::Del},   // Del
    {"OP", ScanCode::F1},     // F1, xterm
    {"[11~", ScanCode::F1},   // F1, VT220
    {"[[A", ScanCode::F1},    // F1, Linux console
    {"OQ", ScanCode::F2},     // F2, xterm
    {"[12~", ScanCode::F2},   // F2, VT220
    {"[[B", ScanCode::F2},    // F2, Linux console
    {"OR", ScanCode::F3},     // F3, xterm
    {"[13~", ScanCode::F3},   // F3, VT220
    {"[[C", ScanCode::F3},    // F3, Linux console
    {"OS", ScanCode::F4},     // F4, xterm
    {"[14~", ScanCode::F4},   // F4, VT220
    {"[[D", ScanCode::F4},    // F4, Linux console
    {"[15~", ScanCode::F5},   // F5
    {"[[E", ScanCode::F5},    // F5, Linux console
    {"[17~", ScanCode::F6},   // F6
    {"[18~", ScanCode::F7},   // F7
    {"[19~", ScanCode::F8},   // F8
    {"[20~", ScanCode::F9},   // F9
    {"[21~", ScanCode::F10},  // F10
    {"[23~", ScanCode::F11},  // F11
    {"[24~", ScanCode::F12},  // F12
};

// Alt with a letter or a digit arrives as Esc and that key; the PC gives it a scan code of its
// own (ALT-X and ALT-N are the sysop's).
constexpr std::string_view kAltLetterRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
constexpr unsigned char kAltLetterRowStart[] = {0x10, 0x1E, 0x2C};
constexpr std::string_view kAltDigits = "1234567890-=";  // 0x78 on

constexpr unsigned char altScanCode(char key) {
  const char lower = key >= 'A' && key <= 'Z' ? static_cast<char>(key - 'A' + 'a') : key;
  for (std::size_t row = 0; row < std::size(kAltLetterRows); ++row) {
    if (const std::size_t at = kAltLetterRows[row].find(lower); at != std::string_view::npos) {
      return static_cast<unsigned char>(kAltLetterRowStart[row] + at);
    }
  }
  if (const std::size_t at = kAltDigits.find(key); at != std::string_view::npos) {
    return static_cast<unsigned char>(0x78 + at);
  }
  return kOtherKeyScanCode;
}

static_assert(altScanCode('x') == scanByte(ScanCode::AltX));
static_assert(altScanCode('N') == scanByte(ScanCode::AltN));

bool isCsiFinal(unsigned char b) {
  return b >= 0x40 && b <= 0x7E;
}

// Whether `seq` (Esc included) is complete.
bool complete(const std::string& seq) {
  if (seq.size() < 2) return false;
  char second = seq[1];
  if (second == 'O') return seq.size() >= 3;
  if (second != '[') return true;  // Esc and one character: an Alt key
  if (seq.size() < 3) return false;
  if (seq[2] == '[') return seq.size() >= 4;  // Linux console function keys: Esc [ [ letter
  return isCsiFinal(static_cast<unsigned char>(seq.back())) && seq.size() >= 3;
}

}  // namespace

unsigned char scanCodeFor(const std::string& sequence) {
  if (sequence.size() < 2 || sequence[0] != kEsc) return 0;
  std::string_view rest = std::string_view(sequence).substr(1);
  for (const auto& entry : kSequences) {
    if (entry.bytes == rest) return scanByte(entry.scanCode);
  }
  if (rest.size() == 1) return altScanCode(rest[0]);
  // Shifted and Ctrl keys, the keypad and whatever else a terminal sends: a key all the same.
  return kOtherKeyScanCode;
}

void KeyDecoder::feed(unsigned char byte) {
  if (discarding_) {
    if (byte >= 0x20 && byte < 0x40) return;
    discarding_ = false;
    if (byte >= 0x20) return;  // its final byte
  }
  if (sequence_.empty()) {
    if (byte == kEsc) {
      sequence_ += static_cast<char>(byte);
    } else {
      push(std::string(1, static_cast<char>(byte == 127 ? 8 : byte)));
    }
    return;
  }
  if (sequence_.size() == 1 && (byte < 32 || byte == 127)) {
    // Esc followed by a control byte (another Esc, Enter ...): the Esc was a key of its own.
    sequence_.clear();
    push(std::string(1, kEsc));
    feed(byte);
    return;
  }
  if (byte < 32) {
    // A control byte breaks a sequence off: what came so far is dropped, the byte is a key.
    sequence_.clear();
    feed(byte);
    return;
  }
  sequence_ += static_cast<char>(byte);
  if (complete(sequence_)) {
    finishSequence();
  } else if (sequence_.size() >= kMaxSequence) {
    // Too long for a key: the rest of it, up to its final byte, goes too.
    sequence_.clear();
    discarding_ = true;
  }
}

void KeyDecoder::finishSequence() {
  push(std::string{'\0', static_cast<char>(scanCodeFor(sequence_))});
  sequence_.clear();
}

void KeyDecoder::timeout() {
  discarding_ = false;
  if (sequence_.size() == 1) push(std::string(1, kEsc));
  // Esc [ or Esc O with nothing after it: Alt with that key.
  if (sequence_.size() == 2) {
    finishSequence();
    return;
  }
  sequence_.clear();  // a sequence broken off
}

std::string KeyDecoder::nextKey() {
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

}  // namespace qz::platform
