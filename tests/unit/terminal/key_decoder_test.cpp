#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qz::platform {
namespace {

std::string scan(unsigned char code) {
  return std::string{'\0', static_cast<char>(code)};
}

// Feeds the bytes, lets the escape wait run out, and collects the keys.
std::vector<std::string> decode(const std::string& bytes) {
  KeyDecoder decoder;
  decoder.feed(bytes);
  decoder.timeout();
  std::vector<std::string> keys;
  while (decoder.hasKey()) keys.push_back(decoder.nextKey());
  return keys;
}

TEST(KeyDecoder, TerminalSequencesBecomeScanCodes) {
  struct Case {
    const char* bytes;
    unsigned char scanCode;
  };
  const Case cases[] = {
      {"\x1b[A", 0x48},
      {"\x1bOA", 0x48},
      {"\x1b[B", 0x50},
      {"\x1bOB", 0x50},
      {"\x1b[D", 0x4B},
      {"\x1bOD", 0x4B},
      {"\x1b[C", 0x4D},
      {"\x1bOC", 0x4D},
      {"\x1b[H", 0x47},
      {"\x1bOH", 0x47},
      {"\x1b[1~", 0x47},
      {"\x1b[7~", 0x47},
      {"\x1b[5~", 0x49},
      {"\x1b[6~", 0x51},
      {"\x1b[2~", 0x52},
      {"\x1b[3~", 0x53},
      {"\x1bOR", 0x3D},
      {"\x1b[13~", 0x3D},
      {"\x1b[[C", 0x3D},
      {"\x1bOS", 0x3E},
      {"\x1b[14~", 0x3E},
      {"\x1b[[D", 0x3E},
      {"\x1b[15~", 0x3F},
      {"\x1b[[E", 0x3F},
      {"\x1b[18~", 0x41},
      {"\x1b[19~", 0x42},
      {"\x1b[20~", 0x43},
      {"\x1b[21~", 0x44},
      {"\x1bx", 0x2D},
      {"\x1bX", 0x2D},
      {"\x1bn", 0x31},
      {"\x1bN", 0x31},
      // Keys that are no sysop keys, with the PC's codes: F1, F2, F6, F11, F12 and End.
      {"\x1bOP", 0x3B},
      {"\x1b[11~", 0x3B},
      {"\x1b[[A", 0x3B},
      {"\x1bOQ", 0x3C},
      {"\x1b[12~", 0x3C},
      {"\x1b[[B", 0x3C},
      {"\x1b[17~", 0x40},
      {"\x1b[23~", 0x85},
      {"\x1b[24~", 0x86},
      {"\x1b[F", 0x4F},
      {"\x1bOF", 0x4F},
      {"\x1b[4~", 0x4F},
      {"\x1b[8~", 0x4F},
      // Alt with a letter or a digit, whatever the Shift.
      {"\x1bv", 0x2F},
      {"\x1bV", 0x2F},
      {"\x1bh", 0x23},
      {"\x1bq", 0x10},
      {"\x1bp", 0x19},
      {"\x1b"
       "a",
       0x1E},
      {"\x1bl", 0x26},
      {"\x1bz", 0x2C},
      {"\x1bm", 0x32},
      {"\x1b"
       "1",
       0x78},
      {"\x1b"
       "0",
       0x81},
      {"\x1b=", 0x83},
      // Every other complete sequence is a key too, one that acts on nothing.
      {"\x1b[1;2A", kOtherKeyScanCode},   // Shift-Up
      {"\x1b[1;5D", kOtherKeyScanCode},   // Ctrl-Left
      {"\x1b[1;5H", kOtherKeyScanCode},   // Ctrl-Home
      {"\x1b[5;5~", kOtherKeyScanCode},   // Ctrl-PgUp
      {"\x1b[15;2~", kOtherKeyScanCode},  // Shift-F5
      {"\x1bOE", kOtherKeyScanCode},      // keypad 5
      {"\x1b[Z", kOtherKeyScanCode},      // Shift-Tab
      {"\x1b[[Z", kOtherKeyScanCode},
      {"\x1b;", kOtherKeyScanCode},  // Alt with a key the PC gives no code
      {"\x1b\xc3", kOtherKeyScanCode},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode(c.bytes), std::vector<std::string>{scan(c.scanCode)}) << c.bytes + 1;
  }
}

TEST(KeyDecoder, OrdinaryKeysEscAndBackspace) {
  struct Case {
    std::string bytes;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"a", {"a"}},
      {"\r", {"\r"}},
      {std::string(1, '\0'), {std::string(1, '\0')}},
      {"\x7f", {"\b"}},  // the Backspace key
      {"\b", {"\b"}},
      {"\x1b", {"\x1b"}},  // lone Esc, after the wait
      {"\x1b\x1b", {"\x1b", "\x1b"}},
      {"\x1b\r", {"\x1b", "\r"}},
      {"\x1b"
       "a",
       {scan(0x1E)}},  // Alt-A, never Esc and a
      {"\x1b[A\x1b[Bq", {scan(0x48), scan(0x50), "q"}},
      {"\x1b[1;5A", {scan(kOtherKeyScanCode)}},        // a sequence that is no key of ours
      {"\x1b[", {scan(kOtherKeyScanCode)}},            // Alt-[, nothing came after it
      {"\x1bO", {scan(0x18)}},                         // Alt-O with Shift
      {"\x1b[1", {}},                                  // broken off
      {"\x1b[12\r", {"\r"}},                           // a control byte breaks a sequence off
      {"\x1b[" + std::string(40, '1') + "~z", {"z"}},  // an over-long sequence goes whole
      {"\xc3\xa9", {"\xc3", "\xa9"}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.bytes;
}

TEST(KeyDecoder, SequenceSplitAcrossReadsAndPending) {
  KeyDecoder decoder;
  decoder.feed('\x1b');
  EXPECT_TRUE(decoder.pending());
  EXPECT_FALSE(decoder.hasKey());
  decoder.feed('[');
  decoder.feed('1');
  EXPECT_TRUE(decoder.pending());
  decoder.feed('5');
  decoder.feed('~');
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(decoder.nextKey(), scan(0x3F));
  EXPECT_EQ(decoder.nextKey(), "");
}

}  // namespace
}  // namespace qz::platform
