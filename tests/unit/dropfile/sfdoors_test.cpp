/*
 * Checks the text format of SFDOORS.DAT in both directions: parsing fills a CallerRecord, and
 * formatDropText turns the record back into lines. The tests work on text in memory, mostly the
 * fixture with single lines replaced by number, counted from 1. A visit between the two steps
 * shows which lines the game may change, and the edge cases show where the text that goes back
 * differs from the text that came in.
 */
#include "dropfile/drop_formats.h"

#include <gtest/gtest.h>

#include "dropfile_fixture.h"

namespace qz {
namespace {

using test::FixedClock;
using test::fixture;

CallerRecord parsed(const std::string& bytes) {
  return test::parsedBy(kDropSfdoorsDat, bytes);
}

TEST(SfdoorsDat, FullFileGivesEveryField) {
  FixedClock clock;
  CallerRecord r = parsed(fixture("sfdoors.dat"));
  // The logon text comes from the file but the logon minute from the fixed clock, 610 being 10:10,
  // so the two differ on purpose. The hour and minute are not padded, hence 10:5.
  test::expectFields(
      r,
      {
          QZ_FIELD(userRecordNumber, 42),
          QZ_FIELD(userName, "JOHN SMITH"),
          QZ_FIELD(password, "SECRET"),
          QZ_FIELD(firstName, "JOHN"),
          QZ_FIELD(connectSpeed, "2400"),
          QZ_FIELD(comPort, 2),
          QZ_FIELD(minutesLeft, 60),
          QZ_FIELD(ansiTerminal, true),
          QZ_FIELD(colorGraphics, true),
          QZ_FIELD(securityLevel, 30),
          QZ_FIELD(totalUploads, 5),
          QZ_FIELD(totalDownloads, 17),
          QZ_FIELD(timeAllowed, 90),
          // 36300 seconds is ten hours and five minutes; the minute count stays the door's start.
          QZ_FIELD(logonTimeText, "10:5"),
          QZ_FIELD(logonMinute, 610),
          QZ_FIELD(errorCorrected, true),
          QZ_FIELD(nodeNumber, 3),
          QZ_FIELD(filesDownloadedToday, 2),
          QZ_FIELD(downloadKLimit, 2048),
          QZ_FIELD(downloadKToday, 100),
          QZ_FIELD(uploadKTotal, 300),
          QZ_FIELD(downloadKTotal, 1500),
          QZ_FIELD(homePhone, "217-555-1212"),
          QZ_FIELD(city, "SPRINGFIELD, IL"),
          QZ_FIELD(screenDisplay, true),
          QZ_FIELD(lastDateOn, "12-20-26"),
          QZ_FIELD(timesOn, 1),
          QZ_FIELD(linesRead, 33),
      });
}

TEST(SfdoorsDat, WrittenBackAfterAVisit) {
  FixedClock clock;
  CallerRecord r = parsed(fixture("sfdoors.dat"));
  test::visit(r);
  EXPECT_EQ(formatDropText(kDropSfdoorsDat, r),
            test::withLines(fixture("sfdoors.dat"), {{7, "45"}, {11, "20"}}));
}

TEST(SfdoorsDat, LineEdgeCases) {
  FixedClock clock;
  auto speed = [](const CallerRecord& r) { return r.connectSpeed; };
  auto logon = [](const CallerRecord& r) { return r.logonTimeText; };
  auto corrected = [](const CallerRecord& r) { return test::asText(r.errorCorrected); };
  auto ansi = [](const CallerRecord& r) { return test::asText(r.ansiTerminal); };
  // Each row gives a line number, the text put there, the field to look at, its expected value and
  // the text that goes back.
  test::expectLineCases(kDropSfdoorsDat, "sfdoors.dat",
                        {
                            {5, "0", speed, "LOCAL", "0"},
                            {5, "LOCAL", speed, "LOCAL", "0"},
                            {5, "00", speed, "LOCAL", "0"},
                            {5, "14400", speed, "14400", "14400"},
                            {15, "0", logon, "0:0", "0"},
                            {15, "86399", logon, "23:59", "86399"},
                            {15, " 3600", logon, "1:0", "3600"},
                            {21, "true", corrected, "true", "TRUE"},
                            {21, "FALSE", corrected, "false", "FALSE"},
                            {21, "", corrected, "false", "FALSE"},
                            {10, "FALSE", ansi, "false", "FALSE"},
                            {10, "true", ansi, "true", "true"},
                        });
  // Line 33 is written only when there is one.
  CallerRecord r =
      test::parsedBy(kDropSfdoorsDat, test::withLines(fixture("sfdoors.dat"), {{33, ""}}));
  EXPECT_EQ(test::linesOf(formatDropText(kDropSfdoorsDat, r)).size(), 32u);
}

}  // namespace
}  // namespace qz
