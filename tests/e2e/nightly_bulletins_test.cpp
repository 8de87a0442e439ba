// The bulletins where the BBS keeps them: a symbolic link is followed and its target replaced,
// a bulletin in a folder the account cannot write is rewritten in place, and a path that is not
// a regular file is refused. A bulletin that cannot be written costs only itself: the run does
// everything else and ends with status 1 and one line naming it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "nightly_process.h"
#include "storage/files.h"

namespace qz::test {
namespace {

const std::string kNight = std::string(QZ_FIXTURES) + "/nightly/winners";

// The winners' night, with the two bulletin paths of sysop.cfg set to `colour` and `mono`.
void writeNight(const TempDir& dir, const std::string& colour, const std::string& mono) {
  copyFiles(kNight + "/before", dir.path());
  auto lines = platform::splitTextLines(dir.read("sysop.cfg"));
  lines.at(6) = colour;
  lines.at(7) = mono;
  dir.write("sysop.cfg", platform::crlfLines(lines));
}

const std::string& expected(const std::string& name) {
  static const auto files = gameFiles(kNight + "/expected");
  return files.at(name);
}

// Every game file but the bulletins as the night leaves them.
void expectTheNightDone(const TempDir& dir) {
  for (const char* name : {"lnum.dat", "lnumw.dat", "lnumw.txt", "lstats.dat", "lotto7.dat",
                           "lbull.txt", "sysop.log", "1day.dat", "7day.dat", "lptoday.dat"}) {
    EXPECT_EQ(dir.read(name), expected(name)) << name;
  }
  EXPECT_FALSE(dir.exists("tickets.dat"));
}

bool isLink(const std::string& path) {
  return std::filesystem::is_symlink(std::filesystem::symlink_status(path));
}

TEST(NightlyBulletins, ASymbolicLinkIsFollowedAndItsTargetReplaced) {
  TempDir dir;
  writeNight(dir, "board/colour.bul", "board/mono.bul");
  std::filesystem::create_directories(dir.file("board"));
  std::filesystem::create_directories(dir.file("bbs/gen"));
  dir.write("bbs/gen/colour.ans", "the colour bulletin as the BBS has it\r\n");
  std::filesystem::create_symlink("../bbs/gen/colour.ans", dir.file("board/colour.bul"));
  std::filesystem::create_symlink(dir.file("bbs/gen/mono.asc"), dir.file("board/mono.bul"));
  ProcessResult run = runQzlotto("LOTTO");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(isLink(dir.file("board/colour.bul")));
  EXPECT_TRUE(isLink(dir.file("board/mono.bul")));
  EXPECT_EQ(dir.read("bbs/gen/colour.ans"), expected("colour.bul"));
  EXPECT_EQ(dir.read("bbs/gen/mono.asc"), expected("mono.bul"));  // a link to a new file
  for (const auto& entry : std::filesystem::directory_iterator(dir.file("bbs/gen"))) {
    EXPECT_TRUE(entry.path().extension() != ".tmp") << entry.path();
  }
  expectTheNightDone(dir);
}

// The account may write the bulletin but not its folder: rewritten in place, the same file.
// When it may write neither, that bulletin is not written and the run says so.
TEST(NightlyBulletins, InAFolderThatCannotBeWrittenInPlaceOrNotAtAll) {
  TempDir dir;
  writeNight(dir, "board/colour.bul", "locked/mono.bul");
  std::filesystem::create_directories(dir.file("board"));
  std::filesystem::create_directories(dir.file("locked"));
  dir.write("board/colour.bul", "yesterday's colour bulletin, somewhat longer than today's\r\n");
  dir.write("locked/mono.bul", "yesterday's mono bulletin\r\n");
  struct stat before {};
  ASSERT_EQ(::stat(dir.file("board/colour.bul").c_str(), &before), 0);
  ::chmod(dir.file("locked/mono.bul").c_str(), 0444);
  ProcessResult run = runUnprivileged(dir.path(), "LOTTO", "", [&] {
    // Taken away from the account only now: the folders are the account's own.
    ::chmod(dir.file("board").c_str(), 0555);
    ::chmod(dir.file("locked").c_str(), 0555);
  });
  ::chmod(dir.file("board").c_str(), 0755);
  ::chmod(dir.file("locked").c_str(), 0755);
  EXPECT_EQ(run.status, 1) << run.err;
  const std::string locked = std::filesystem::canonical(dir.file("locked")).string();
  EXPECT_EQ(run.err,
            "qzlotto: bulletin not written: " + locked + "/mono.bul (Permission denied)\n");
  EXPECT_EQ(dir.read("board/colour.bul"), expected("colour.bul"));
  struct stat after {};
  ASSERT_EQ(::stat(dir.file("board/colour.bul").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(dir.read("locked/mono.bul"), "yesterday's mono bulletin\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("board")), {}), 1);
  expectTheNightDone(dir);
}

// A bulletin the account may not write is left as it is, like a read-only game file, even in a
// folder the account may write (where it could be replaced): status 1 and one line once
// everything else is done, the night and the reset alike.
TEST(NightlyBulletins, AReadOnlyBulletinIsLeftAsItIs) {
  for (const char* mode : {"LOTTO", "UTILITY"}) {
    TempDir dir;
    writeNight(dir, "colour.bul", "mono.bul");
    dir.write("mono.bul", "yesterday's mono bulletin\r\n");
    ::chmod(dir.file("mono.bul").c_str(), 0444);
    ProcessResult run =
        runUnprivileged(dir.path(), mode, std::string(mode) == "UTILITY" ? "1\n\n4\n" : "");
    EXPECT_EQ(run.status, 1) << mode << run.err;
    const std::string path = std::filesystem::canonical(dir.path()).string() + "/mono.bul";
    EXPECT_EQ(run.err, "qzlotto: bulletin not written: " + path + " (Permission denied)\n") << mode;
    EXPECT_NE(run.out.find("Mono bulletin mono.bul not written: Permission denied\n"),
              std::string::npos)
        << mode << run.out;
    EXPECT_EQ(dir.read("mono.bul"), "yesterday's mono bulletin\r\n") << mode;
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("mono.bul").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u) << mode;
    EXPECT_NE(dir.read("colour.bul"), "") << mode;
    EXPECT_FALSE(dir.exists("tickets.dat")) << mode;
  }
}

// A device, a FIFO or a folder is never opened as a bulletin (a FIFO would hold the run): each
// is refused with a line on the local screen, and the run ends with status 1 once all else is
// done, the night and the reset alike.
TEST(NightlyBulletins, WhatIsNotARegularFileIsRefused) {
  for (const char* mode : {"LOTTO", "UTILITY"}) {
    TempDir dir;
    writeNight(dir, "/dev/null", "fifo.bul");
    ASSERT_EQ(::mkfifo(dir.file("fifo.bul").c_str(), 0644), 0);
    ProcessResult run = runQzlotto(mode, std::string(mode) == "UTILITY" ? "1\n\n4\n" : "");
    EXPECT_EQ(run.status, 1) << mode << run.err;
    const std::string fifo = std::filesystem::canonical(dir.path()).string() + "/fifo.bul";
    EXPECT_EQ(run.err, "qzlotto: bulletins not written: /dev/null (not a regular file), " + fifo +
                           " (not a regular file)\n")
        << mode;
    EXPECT_NE(run.out.find("Colour bulletin /dev/null not written: not a regular file\n"),
              std::string::npos)
        << mode << run.out;
    EXPECT_NE(run.out.find("Mono bulletin fifo.bul not written: not a regular file\n"),
              std::string::npos)
        << mode;
    EXPECT_TRUE(std::filesystem::is_fifo(dir.file("fifo.bul")));
    EXPECT_EQ(dir.read("lbull.txt"),
              std::string(mode) == "LOTTO"
                  ? expected("lbull.txt")
                  : readBytes(std::string(QZ_FIXTURES) + "/utility/fresh/expected/lbull.txt"));
  }
  TempDir dir;
  writeNight(dir, "board", "mono.bul");
  std::filesystem::create_directories(dir.file("board"));
  ProcessResult run = runQzlotto("LOTTO");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("/board (not a regular file)\n"), std::string::npos) << run.err;
  EXPECT_EQ(dir.read("mono.bul"), expected("mono.bul"));
  expectTheNightDone(dir);
}

}  // namespace
}  // namespace qz::test
