#include "door/caller_key_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qz {
namespace {

constexpr std::int64_t kWait = CallerKeyDecoder::kWaitMillis;

// What a caller's terminal sends at a moment; no bytes: nothing came when the door looked.
struct Arrival {
  std::int64_t at;
  std::string bytes;
};

// The keys made of `arrivals`, written as the door would see them: an ordinary key as its byte,
// a key sequence (which types nothing) in braces, ESC as "^[".
std::string decoded(const std::vector<Arrival>& arrivals) {
  CallerKeyDecoder decoder;
  std::string out;
  auto drain = [&] {
    while (auto key = decoder.next()) {
      std::string shown;
      for (char ch : key->bytes) shown += ch == '\x1b' ? std::string("^[") : std::string(1, ch);
      out += key->sequence ? "{" + shown + "}" : shown;
    }
  };
  for (const Arrival& a : arrivals) {
    if (a.bytes.empty()) decoder.idle(a.at);
    for (char ch : a.bytes) decoder.take(static_cast<unsigned char>(ch), a.at);
    drain();
  }
  return out;
}

std::string decoded(const std::string& bytes) {
  return decoded({{0, bytes}});
}

// Each terminal's keys, each followed by a letter that must still be a key of its own.
TEST(CallerKeyDecoder, EveryTerminalsCursorAndFunctionKeysAreOneKeyEach) {
  const std::vector<std::string> keys = {
      // xterm and VT100: cursor keys in both modes, Home and End, F1 to F4
      "\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1bOA", "\x1bOD", "\x1b[H", "\x1b[F", "\x1bOH",
      "\x1bOF", "\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS",
      // VT220: the editing keys and F5 to F12
      "\x1b[1~", "\x1b[2~", "\x1b[3~", "\x1b[4~", "\x1b[5~", "\x1b[6~", "\x1b[15~", "\x1b[17~",
      "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~",
      // modifiers: xterm's, and the older SS3 form
      "\x1b[1;5C", "\x1b[1;2P", "\x1b[15;3~", "\x1b[1;8H", "\x1bO2P", "\x1b[27;5;13~",
      // the Linux console's F1 to F5
      "\x1b[[A", "\x1b[[B", "\x1b[[C", "\x1b[[D", "\x1b[[E",
      // rxvt: shifted, controlled keys
      "\x1b[2$", "\x1b[11^", "\x1b[11@", "\x1b[a", "\x1bOa",
      // ANSI-BBS terminals: End, Ins, PgUp, PgDn, F5
      "\x1b[K", "\x1b[@", "\x1b[V", "\x1b[U", "\x1bOt"};
  for (const std::string& key : keys) {
    std::string shown = key;
    shown.replace(0, 1, "^[");
    EXPECT_EQ(decoded(key + "c"), "{" + shown + "}c") << shown;
  }
  EXPECT_EQ(decoded("a\x1b[Cb\x1bOPc"), "a{^[[C}b{^[OP}c");
}

TEST(CallerKeyDecoder, LoneEscIsDecidedByWhatFollowsOrByTheWait) {
  struct Case {
    const char* what;
    std::vector<Arrival> arrivals;
    std::string keys;
  };
  const Case cases[] = {
      {"a byte that begins no sequence", {{0, "\x1bx"}}, "^[x"},
      {"Enter", {{0, "\x1b\r"}}, "^[\r"},
      {"another ESC", {{0, "\x1b\x1b[A"}}, "^[{^[[A}"},
      {"nothing yet", {{0, "\x1b"}, {kWait - 1, ""}}, ""},
      {"nothing for the wait", {{0, "\x1b"}, {kWait, ""}}, "^["},
      {"a bracket after the wait", {{0, "\x1b"}, {kWait, ""}, {kWait + 1, "[C"}}, "^[[C"},
      {"a sequence split across reads",
       {{0, "\x1b"},
        {kWait - 1, ""},
        {kWait - 1, "["},
        {2 * kWait - 2, ""},
        {2 * kWait - 2, "1"},
        {3 * kWait - 3, ";5C"}},
       "{^[[1;5C}"},
      {"a part left waiting is dropped", {{0, "\x1b[1"}, {kWait, ""}, {kWait, "C"}}, "{^[[1}C"},
      {"bytes that came while the door was busy still follow",
       {{0, "\x1b"}, {10000, "[C"}},
       "{^[[C}"},
  };
  for (const Case& c : cases) EXPECT_EQ(decoded(c.arrivals), c.keys) << c.what;
}

// A byte that cannot continue a sequence cuts it short and is a key again; so is everything after
// a sequence that runs too long.
TEST(CallerKeyDecoder, BrokenAndOverlongSequencesAreDroppedAndInputGoesOn) {
  EXPECT_EQ(decoded("\x1b[1\r"), "{^[[1}\r");
  EXPECT_EQ(decoded("\x1b[\x1b[C"), "{^[[}{^[[C}");
  EXPECT_EQ(decoded("\x1bO\x7f"), "{^[O}\x7f");
  EXPECT_EQ(decoded("\x1bO1 "), "{^[O1} ");
  EXPECT_EQ(decoded("\x1b[[1y"), "{^[[[}1y");
  EXPECT_EQ(decoded("\x1b[\xc3\xa9"), "{^[[}\xc3\xa9");

  const std::size_t most = CallerKeyDecoder::kMaxSequence;
  const std::string endless = "\x1b[" + std::string(most - 2, '1');
  EXPECT_EQ(decoded(endless + "11C"), "{^[[" + std::string(most - 2, '1') + "}11C");
  EXPECT_EQ(decoded(endless.substr(0, most - 1) + "C"), "{^[[" + std::string(most - 3, '1') + "C}");
}

TEST(CallerKeyDecoder, DueOnlyWhileASequenceWaits) {
  CallerKeyDecoder decoder;
  EXPECT_FALSE(decoder.due());
  decoder.take('a', 0);
  EXPECT_FALSE(decoder.due());
  decoder.take(0x1b, 100);
  EXPECT_EQ(decoder.due(), 100 + kWait);
  decoder.take('[', 300);
  EXPECT_EQ(decoder.due(), 300 + kWait);
  decoder.take('C', 400);
  EXPECT_FALSE(decoder.due());
}

}  // namespace
}  // namespace qz
