// The nightly run as a process on fixture directories: every file compared byte for byte with
// the expected files, which were written by hand from the file layouts.
#include <gtest/gtest.h>

#include "nightly_process.h"

namespace qz::test {
namespace {

const std::string kFixtures = std::string(QZ_FIXTURES) + "/nightly/";

class NightlyFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(NightlyFixture, EveryFileAsExpected) {
  TempDir dir;
  const std::string fixture = kFixtures + GetParam();
  copyFiles(fixture + "/before", dir.path());
  ProcessResult run = runQzlotto("LOTTO");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, readBytes(fixture + "/stdout.txt"));  // plain lines, no escape sequence
  expectSameFiles(gameFiles(fixture + "/expected"), gameFiles(dir.path()));
}

INSTANTIATE_TEST_SUITE_P(Nights, NightlyFixture,
                         ::testing::Values("winners", "no_winner", "no_tickets", "odd_tickets"));

// Whatever it needs is checked before anything changes: one line on stderr and the local
// screen, status 1, every file as it was.
TEST(NightlyInputs, AMissingOrWrongInputStopsTheRunBeforeAnyChange) {
  struct Case {
    const char* file;
    const char* bytes;  // nullptr: the file is removed
    const char* error;
  };
  const Case cases[] = {
      {"7day.dat", nullptr, "qzlotto: File not found: 7day.dat\n"},
      {"lstats.dat", nullptr, "qzlotto: File not found: lstats.dat\n"},
      {"sysop.cfg", nullptr,
       "qzlotto: File not found: sysop.cfg (this folder is not a game directory)\n"},
      {"sysop.cfg", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nc.bul\r\nm.bul\r\n49\r\n",
       "qzlotto: Input Past End: sysop.cfg\n"},
      {"sysop.cfg", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nc.bul\r\nm.bul\r\n5\r\n3\r\n",
       "qzlotto: sysop.cfg: highNumber 5 is not a whole number of at least 6\n"},
      {"sysop.cfg", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nc.bul\r\nm.bul\r\n12.5\r\n3\r\n",
       "qzlotto: sysop.cfg: highNumber 12.5 is not a whole number of at least 6\n"},
      {"lstats.dat", "1\r\n2\r\n", "qzlotto: Input Past End: lstats.dat\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    copyFiles(kFixtures + "winners/before", dir.path());
    if (c.bytes) {
      dir.write(c.file, c.bytes);
    } else {
      std::filesystem::remove(dir.file(c.file));
    }
    auto before = gameFiles(dir.path());
    ProcessResult run = runQzlotto("LOTTO");
    EXPECT_EQ(run.status, 1) << c.error;
    EXPECT_EQ(run.err, c.error);
    EXPECT_EQ(run.out, std::string(c.error).substr(std::string_view("qzlotto: ").size()));
    EXPECT_EQ(gameFiles(dir.path()), before) << c.error;
  }
}

TEST(NightlyInputs, OnlyLinesThatAreNotTicketsMeansNoTickets) {
  TempDir dir;
  copyFiles(kFixtures + "no_tickets/before", dir.path());
  dir.write("tickets.dat", "\"HALF\",1,2,3\r\n\"Nobody\",0,0,0,0,0,0,0,0,0\r\n");
  ProcessResult run = runQzlotto("LOTTO");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.read("tickets.bad"), "\"HALF\",1,2,3\r\n\"Nobody\",0,0,0,0,0,0,0,0,0\r\n");
  EXPECT_EQ(dir.read("lnumw.txt"), readBytes(kFixtures + "no_tickets/expected/lnumw.txt"));
  EXPECT_EQ(dir.read("lstats.dat"), "5\n9\n2\n");
  EXPECT_FALSE(dir.exists("tickets.dat"));
}

// Without QZLOTTO_SEED the drawing takes its seed from the system's entropy: two runs started
// at the same time of day draw different numbers.
TEST(NightlyDrawing, TwoRunsAtTheSameTimeDrawDifferentNumbers) {
  std::vector<std::string> drawn;
  for (int run = 0; run < 2; ++run) {
    TempDir dir;
    copyFiles(kFixtures + "no_tickets/before", dir.path());
    ProcessResult night = runProgram(QZ_BINARY, {"LOTTO"}, "", {kNightClock});
    ASSERT_EQ(night.status, 0) << night.err;
    drawn.push_back(dir.read("lnum.dat"));
  }
  EXPECT_NE(drawn[0], drawn[1]);
}

}  // namespace
}  // namespace qz::test
