/*
 * Checks how CHAIN.TXT text is read into a CallerRecord, first with the whole sample and then with
 * single lines replaced. Only reading is covered here; no text is written back.
 */
#include "dropfile/drop_formats.h"

#include <gtest/gtest.h>

#include "dropfile_fixture.h"

namespace qz {
namespace {

using test::FixedClock;
using test::fixture;

CallerRecord parsed(const std::string& bytes) {
  return test::parsedBy(kDropChainTxt, bytes);
}

// The logon time is expected to stay empty with minute 0, although a FixedClock is present;
// DOOR.SYS instead fills an empty logon time from the clock.
TEST(ChainTxt, FullFileGivesEveryField) {
  FixedClock clock;
  CallerRecord r = parsed(fixture("chain.txt"));
  test::expectFields(r, {
                            QZ_FIELD(userName, "JOHN SMITH"),
                            QZ_FIELD(lastDateOn, "12/31/94"),
                            QZ_FIELD(pageLength, 24),
                            QZ_FIELD(securityLevel, 30),
                            QZ_FIELD(colorGraphics, true),
                            // 3599 seconds are 59 whole minutes.
                            QZ_FIELD(minutesLeft, 59),
                            QZ_FIELD(connectSpeed, "2400"),
                            QZ_FIELD(comPort, 2),
                            QZ_FIELD(minutesUsed, 10),
                            QZ_FIELD(totalUploads, 5),
                            QZ_FIELD(totalDownloads, 17),
                            QZ_FIELD(screenDisplay, true),
                            QZ_FIELD(nodeNumber, 1),
                            QZ_FIELD(logonMinute, 0),
                            QZ_FIELD(logonTimeText, ""),
                            QZ_FIELD(linesRead, 29),
                        });
}

TEST(ChainTxt, LineEdgeCases) {
  FixedClock clock;
  // A speed of 14.4KB is not cut to its leading digits; the caller becomes LOCAL.
  EXPECT_EQ(parsed(test::withLines(fixture("chain.txt"), {{20, "14.4KB"}})).connectSpeed, "LOCAL");
  EXPECT_EQ(parsed(test::withLines(fixture("chain.txt"), {{14, "0"}})).colorGraphics, 0);
  EXPECT_EQ(parsed(test::withLines(fixture("chain.txt"), {{16, "3600"}})).minutesLeft, 60);
  EXPECT_EQ(parsed(test::withLines(fixture("chain.txt"), {{16, "59"}})).minutesLeft, 0);
  EXPECT_EQ(parsed(test::withLines(fixture("chain.txt"), {{16, "-30"}})).minutesLeft, -1);
}

}  // namespace
}  // namespace qz
