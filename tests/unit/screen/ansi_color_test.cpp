/*
 * Pins the exact bytes of the colour sequences built from a foreground and a background number,
 * and how blinking is worked into a text that begins with one. The last test goes through a visit,
 * where the caller's colour setting decides whether the requested pair is used.
 */
#include "screen/ansi_color.h"

#include <gtest/gtest.h>

#include "screen/screen_visit.h"

#include "caller/caller_record.h"

namespace qz {
namespace {

TEST(AnsiColor, TableOfSequences) {
  struct Case {
    int fg, bg;
    const char* expected;
  };
  // Foregrounds 8 to 15 turn the leading 0 into 1, so 14 on 3 gives 1;33;46. The last two pairs
  // are out of range and fall back to 15 on 0.
  const Case cases[] = {
      {0, 0, "\x1b[0;30;40m"},  {1, 1, "\x1b[0;34;44m"},  {2, 2, "\x1b[0;32;42m"},
      {3, 3, "\x1b[0;36;46m"},  {4, 4, "\x1b[0;31;41m"},  {5, 5, "\x1b[0;35;45m"},
      {6, 6, "\x1b[0;33;43m"},  {7, 7, "\x1b[0;37;47m"},  {8, 0, "\x1b[1;30;40m"},
      {9, 0, "\x1b[1;34;40m"},  {10, 0, "\x1b[1;32;40m"}, {11, 0, "\x1b[1;36;40m"},
      {12, 0, "\x1b[1;31;40m"}, {13, 0, "\x1b[1;35;40m"}, {14, 3, "\x1b[1;33;46m"},
      {15, 0, "\x1b[1;37;40m"}, {-1, 8, "\x1b[1;37;40m"}, {16, -2, "\x1b[1;37;40m"},
  };
  for (const auto& c : cases) {
    auto parts = ansiColorParts(c.fg, c.bg);
    EXPECT_EQ(parts.joined(), c.expected) << c.fg << " on " << c.bg;
    EXPECT_EQ(parts.joined().size(), 10u);
  }
  EXPECT_EQ(ansiColorParts(4, 2, false).joined(), "\x1b[1;37;40m");
}

// Foreground 7 has its leading 0 replaced by 5, while 15 keeps its bright sequence and gets a
// second one behind it.
TEST(AnsiColor, BlinkRule) {
  std::string dim = ansiColorParts(7, 0).joined() + "x";
  applyBlink(dim, 7);
  EXPECT_EQ(dim, "\x1b[5;37;40mx");
  std::string bright = ansiColorParts(15, 0).joined() + "x";
  applyBlink(bright, 15);
  EXPECT_EQ(bright, "\x1b[1;37;40m\x1b[5;37;40mx");
}

TEST(AnsiColor, FollowsTheCallersColourSetting) {
  ScreenVisit v;
  v.caller.colorGraphics = true;
  EXPECT_EQ(AnsiColor(v, 4, 2).joined(), "\x1b[0;31;42m");
  v.caller.colorGraphics = false;
  EXPECT_EQ(AnsiColor(v, 4, 2).joined(), "\x1b[1;37;40m");
}

}  // namespace
}  // namespace qz
