// Text from outside on the sysop's terminal and on standard error: a path from the door's
// configuration or from sysop.cfg that is a terminal's commands (a title, a bell) is shown as
// glyphs, never as the commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nightly_process.h"
#include "storage/files.h"
#include "support/door_session.h"
#include "support/game_dir.h"
#include "support/temp_dir.h"

namespace qz::test {
namespace {

// An OSC 0 sequence: ESC ] 0 ; starts a window title and BEL ends it, so a terminal given these
// bytes raw would be retitled instead of showing them.
constexpr char kTitle[] = "\x1b]0;owned\x07";
// Only the two control bytes differ from kTitle: ESC (1b) becomes a left arrow and BEL (07) a
// bullet, the code page 437 pictures of those codes, here in UTF-8.
constexpr char kTitleGlyphs[] = "\u2190]0;owned\u2022";

std::vector<std::string> linesOf(const TempDir& dir, const std::string& file) {
  return platform::splitTextLines(dir.read(file));
}

TEST(SysopText, TheStartUpLineNamesAHostileDropFileAsGlyphs) {
  TempDir dir;
  writeGameDirectory(dir);
  std::vector<std::string> config = linesOf(dir, "qzlotto.cfg");
  // The first line of qzlotto.cfg is the drop file's path; no file of this name is made, so the
  // door has to name it in its complaint.
  config[0] = std::string(kTitle) + "DOOR.SYS";
  dir.write("qzlotto.cfg", platform::crlfLines(config));
  DoorSession door(DoorSpec{.dir = dir.path(),
                            .args = {"qzlotto.cfg", "FD"},
                            .env = {{"QZLOTTO_CLOCK", "2026-12-20 12:00:00 x20"},
                                    {"LANG", "C.UTF-8"},
                                    {"LC_ALL", "C.UTF-8"}}});
  // Waiting for the whole line first gives the check for raw bytes below something to search; on
  // empty output it would pass.
  ASSERT_TRUE(door.console().until(std::string("qzlotto: drop file ") + kTitleGlyphs +
                                   "DOOR.SYS: not found\r\n"));
  door.wait();
  EXPECT_EQ(door.console().received().find(kTitle), std::string::npos);
}

TEST(SysopText, TheNightNamesAHostileBulletinAsGlyphs) {
  TempDir dir;
  copyFiles(std::string(QZ_FIXTURES) + "/nightly/winners/before", dir.path());
  std::vector<std::string> config = linesOf(dir, "sysop.cfg");
  // The seventh line is a bulletin's path; the folder in front is never created here, so the night
  // fails on it and reports the path.
  config[6] = std::string("no-such-folder/") + kTitle + "colour.bul";
  dir.write("sysop.cfg", platform::crlfLines(config));
  const ProcessResult night =
      runProgram(QZ_BINARY, {"LOTTO"}, "", {kNightSeed, kNightClock, "LC_ALL=C.UTF-8"},
                 [&] { EXPECT_EQ(::chdir(dir.path().c_str()), 0); });
  EXPECT_NE(night.err.find(std::string("no-such-folder/") + kTitleGlyphs + "colour.bul"),
            std::string::npos)
      << night.err;
  EXPECT_NE(night.out.find(std::string("no-such-folder/") + kTitleGlyphs + "colour.bul"),
            std::string::npos)
      << night.out;
  for (const std::string* text : {&night.err, &night.out}) {
    EXPECT_EQ(text->find(kTitle), std::string::npos) << *text;
  }
}

}  // namespace
}  // namespace qz::test
