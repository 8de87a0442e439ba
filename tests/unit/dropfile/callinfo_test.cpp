#include "dropfile/drop_formats.h"

#include <gtest/gtest.h>

#include "dropfile_fixture.h"

namespace qz {
namespace {

using test::FixedClock;
using test::fixture;

// Takes the text itself rather than a fixture name, so that a test can edit lines before parsing.
CallerRecord parsed(const std::string& bytes) {
  return test::parsedBy(kDropCallinfoBbs, bytes);
}

// Some values are derived from a text field that is kept beside them: logonMinute 615 is 10 * 60 +
// 15 from "10:15", and comPort 2 comes from "COM2:".
TEST(CallinfoBbs, FullFileGivesEveryField) {
  FixedClock clock;
  CallerRecord r = parsed(fixture("callinfo.bbs"));
  test::expectFields(r, {
                            QZ_FIELD(userName, "JOHN SMITH"),
                            QZ_FIELD(connectSpeed, "9600"),
                            QZ_FIELD(localMode, false),
                            QZ_FIELD(city, "SPRINGFIELD, IL"),
                            QZ_FIELD(securityLevel, 30),
                            QZ_FIELD(minutesLeft, 60),
                            QZ_FIELD(graphicsModeText, "COLOR"),
                            QZ_FIELD(colorGraphics, true),
                            QZ_FIELD(password, "SECRET"),
                            QZ_FIELD(userRecordNumber, 42),
                            QZ_FIELD(minutesUsed, 5),
                            QZ_FIELD(logonTimeText, "10:15"),
                            QZ_FIELD(logonMinute, 615),
                            QZ_FIELD(conferencesJoined, "1,2,3"),
                            QZ_FIELD(filesDownloadedToday, 2),
                            QZ_FIELD(downloadKLimit, 2048),
                            QZ_FIELD(downloadKToday, 100),
                            QZ_FIELD(homePhone, "217-555-1212"),
                            QZ_FIELD(lastDateOn, "01-31-94"),
                            QZ_FIELD(expertMode, "Y"),
                            QZ_FIELD(defaultProtocol, "Z"),
                            QZ_FIELD(lastNewFilesScanDate, "12/30/94"),
                            QZ_FIELD(timesOn, 12),
                            QZ_FIELD(pageLength, 24),
                            QZ_FIELD(totalUploads, 5),
                            QZ_FIELD(totalDownloads, 17),
                            QZ_FIELD(comPortText, "COM2:"),
                            QZ_FIELD(comPort, 2),
                            QZ_FIELD(birthDate, "01/15/60"),
                            QZ_FIELD(portSpeed, "19200"),
                            QZ_FIELD(errorCorrected, true),
                            QZ_FIELD(nodeNumber, 3),
                            QZ_FIELD(screenDisplay, true),
                            QZ_FIELD(linesRead, 36),
                        });
}

TEST(CallinfoBbs, WrittenBackAfterAVisit) {
  FixedClock clock;
  CallerRecord r = parsed(fixture("callinfo.bbs"));
  test::visit(r);
  EXPECT_EQ(formatDropText(kDropCallinfoBbs, r),
            test::withLines(fixture("callinfo.bbs"), {{4, "20"}, {5, "45"}}));
}

TEST(CallinfoBbs, ThirtyLinesComeBackAsThirtySix) {
  FixedClock clock;
  CallerRecord r = parsed(fixture("callinfo30.bbs"));
  EXPECT_EQ(r.portSpeed, "");
  EXPECT_EQ(r.nodeNumber, 1);
  EXPECT_FALSE(r.errorCorrected);
  // The time left is written from minutesLeftNow, so it is set here to keep that line equal to the
  // sample's.
  r.minutesLeftNow = 60;
  EXPECT_EQ(formatDropText(kDropCallinfoBbs, r),
            test::withLines(fixture("callinfo30.bbs"),
                            {{31, ""}, {32, ""}, {33, ""}, {34, ""}, {35, "1"}, {36, ""}}));
}

// Codes 0 to 4 stand for speeds and 5 for a local caller; other text, such as 7 or 38400, is taken
// as the speed itself. Writing must give back the code and not the speed: "3" is read as 9600 but
// goes out as "3".
TEST(CallinfoBbs, SpeedCodesBothWays) {
  FixedClock clock;
  struct Case {
    std::string code;
    std::string speed;
    bool localMode;
  };
  const Case cases[] = {
      {"0", "2400", false},  {"1", "300", false},  {"2", "1200", false}, {"3", "9600", false},
      {"4", "19200", false}, {"5", "LOCAL", true}, {"7", "7", false},    {"38400", "38400", false},
  };
  for (const auto& c : cases) {
    CallerRecord r = parsed(test::withLines(fixture("callinfo.bbs"), {{2, c.code}}));
    EXPECT_EQ(r.connectSpeed, c.speed) << c.code;
    EXPECT_EQ(r.localMode, c.localMode) << c.code;
    EXPECT_EQ(test::linesOf(formatDropText(kDropCallinfoBbs, r))[1], c.code) << c.code;
  }
}

// Line 28 comes before line 29: either can make the visit local.
TEST(CallinfoBbs, LocalFromLine28OrAPortlessLine29) {
  FixedClock clock;
  struct Case {
    std::string line2, line28, line29;
    i16 comPort;
    bool localMode;
    std::string speed;
  };
  const Case cases[] = {
      {"0", "REMOTE", "COM2:", 2, false, "2400"},  {"0", "REMOTE", "COM4", 4, false, "2400"},
      {"0", " local ", "COM2:", 2, true, "LOCAL"}, {"0", "REMOTE", "COM0", 0, true, "LOCAL"},
      {"0", "REMOTE", "", 0, true, "LOCAL"},       {"0", "REMOTE", "COM5:", 0, true, "LOCAL"},
  };
  for (const auto& c : cases) {
    CallerRecord r = parsed(
        test::withLines(fixture("callinfo.bbs"), {{2, c.line2}, {28, c.line28}, {29, c.line29}}));
    EXPECT_EQ(r.comPort, c.comPort) << c.line28 << "/" << c.line29;
    EXPECT_EQ(r.localMode, c.localMode) << c.line28 << "/" << c.line29;
    EXPECT_EQ(r.connectSpeed, c.speed) << c.line28 << "/" << c.line29;
    std::vector<std::string> out = test::linesOf(formatDropText(kDropCallinfoBbs, r));
    // Carried as read, after the blank stripping.
    EXPECT_EQ(out[27], c.line28 == " local " ? "local" : c.line28);
    EXPECT_EQ(out[28], c.line29);
  }
}

TEST(CallinfoBbs, OptionalLinesOnlyWhenNotEmpty) {
  FixedClock clock;
  struct Case {
    int line;
    std::string text;
    i16 node;
    bool errorCorrected;
  };
  const Case cases[] = {
      {35, "0", 1, true},       {35, "-4", 1, true}, {35, "", 1, true},        {35, "12", 12, true},
      {33, "V42BIS", 3, false}, {33, "", 3, false},  {33, "X-MNP-Y", 3, true},
  };
  for (const auto& c : cases) {
    CallerRecord r = parsed(test::withLines(fixture("callinfo.bbs"), {{c.line, c.text}}));
    EXPECT_EQ(r.nodeNumber, c.node) << c.line << " " << c.text;
    EXPECT_EQ(r.errorCorrected, c.errorCorrected) << c.line << " " << c.text;
  }
}

}  // namespace
}  // namespace qz
