/*
 * Paints the two status rows below the text window onto a fake console and reads the cells back by
 * column. The fixture sets up a known caller and a clock at 12:00; a test changes a few fields,
 * calls StatusLine or StatusHelp, then compares text, attributes and counters. StatusLine shows
 * the status and works out the minutes. StatusHelp switches between the key help and the status,
 * remembering which is shown in v.screen.HelpShown. Both work on the same visit v, so the order of
 * calls within a test matters.
 */
#include "screen/status_line.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/display.h"
#include "screen_fixture.h"

namespace qz {
namespace {

// In these attribute bytes the high half is the background, its top bit meaning blink, and the low
// half is the foreground: 0x4E is 14 on 4, and 0xF0 is 0x70 with the blink bit set.
constexpr std::uint8_t kGrey = 0x70;  // black on light grey
constexpr std::uint8_t kNode = 0x4E;  // yellow on red
constexpr std::uint8_t kFlag = 0xF0;  // blinking black on light grey

// Runs after the base fixture has switched on the display, ANSI and colour, and fills in the
// caller whose values the expected rows spell out.
class StatusLineTest : public test::ScreenTest {
 protected:
  StatusLineTest() {
    // Keeps scrolling to rows 1 to 23, so that rows 24 and 25 hold still while text moves.
    console.setWindow(1, 23);
    v.caller.nodeNumber = 1;
    v.caller.connectSpeed = "38400";
    v.caller.errorCorrected = true;
    v.caller.userName = "JOHN DOE";
    v.caller.doorTitle = "Q&Z Lotto!";
    // The leading blank belongs to the value: it is the gap between title and version in the
    // expected rows.
    v.caller.doorVersion = " v1.50";
    v.caller.logonTimeText = "11:50";
    v.caller.lastDateOn = "12-19-2026";
    v.caller.securityLevel = 20;
    v.caller.timesOn = 5;
    v.caller.totalUploads = 3;
    v.caller.totalDownloads = 7;
    v.caller.dropFileKind = kDropDoorSys;
    // The clock says 12:00: five minutes in the door, ten since the logon.
    v.caller.logonMinute = 11 * 60 + 50;
    v.caller.doorStartMinute = 11 * 60 + 55;
    // Counted from the start of the door, not from the logon: 60 less the 5 minutes in the door
    // shows as 55.
    v.caller.minutesLeft = 60;
  }

  std::string row24(int col, int count) const { return console.text(24, col, count); }
  std::string row25(int col, int count) const { return console.text(25, col, count); }
  void expectAttr(int row, int from, int to, std::uint8_t attr) const {
    // Both end columns are included, and columns count from 1.
    for (int col = from; col <= to; ++col) {
      EXPECT_EQ(console.attr(row, col), attr) << "row " << row << " column " << col;
    }
  }
};

TEST_F(StatusLineTest, EveryFieldInItsColumnAndColour) {
  v.screen.CurRow = 12;
  v.screen.CurCol = 34;
  StatusLine(v);
  EXPECT_EQ(row24(1, 80),
            "1 (38400E) JOHN DOE           Q&Z Lotto! v1.50                         10 11:50 ");
  EXPECT_EQ(row25(1, 80),
            "G (12-19-2026)Sec(0)=20   Times On= 5   Up:Dn=3:7          HOME=Help   55 12:00 ");
  expectAttr(24, 1, 2, kNode);
  expectAttr(24, 3, 80, kGrey);
  expectAttr(25, 1, 80, kGrey);
  EXPECT_EQ(v.caller.minutesUsed, 10);
  EXPECT_EQ(v.caller.minutesLeftNow, 55);
  EXPECT_EQ(v.screen.MinutesInDoor, 5);
  // Back in the text window, at the tracked cursor, writing 15 on 0.
  EXPECT_EQ(console.cursor(), (platform::CursorPos{12, 34}));
  console.write("x");
  EXPECT_EQ(console.attr(12, 34), 0x0F);
  // The line break on row 23 scrolls the window, so the text is found on row 22 afterwards. Row 25
  // must not have moved with it.
  Display(v, "last row", {.fg = 7, .row = 23, .col = 1, .newline = true});
  EXPECT_EQ(console.text(22, 1, 8), "last row");
  EXPECT_EQ(row25(60, 9), "HOME=Help");
}

TEST_F(StatusLineTest, MinutesFourDigitsFromColumn70ElseThreeFrom71) {
  const std::pair<int, const char*> cases[] = {
      {1234, "1234"}, {1000, "1000"}, {999, " 999"}, {45, "  45"}, {5, "   5"}};
  for (const auto& [left, shown] : cases) {
    // Both rows are made to show the same number. The door has run 5 minutes, so left + 5 leaves
    // exactly left; a logon left minutes before 12:00 makes the minutes used equal to it. For 1234
    // that is 1239 and a logon minute of 720 - 1234 = -514.
    v.caller.minutesLeft = static_cast<std::int16_t>(left + 5);
    v.caller.logonMinute = static_cast<std::int16_t>(12 * 60 - left);
    StatusLine(v);
    EXPECT_EQ(row25(69, 6), std::string(" ") + shown + " ") << left;
    EXPECT_EQ(row24(69, 6), std::string(" ") + shown + " ") << left;
  }
}

// A number wider than its field shows as the widest the field holds (the counts that run on are
// cut before the blank that ends them): no digit lands in the next field or its blank.
TEST_F(StatusLineTest, NumbersTooWideForTheirFieldsStopShortOfTheNext) {
  struct Case {
    i16 minutesLeft;
    i16 logonMinute;
    i32 level;
    i16 timesOn;
    i32 uploads;
    const char* row24;  // from column 69
    const char* row25;
  };
  // In the first case 15125 - 5 = 15120 shows as 9999, and the level as 99999. In the second the
  // logon minute is 3720, so the minutes used are 720 - 3720 = -3000 and show as -99; a minus sign
  // takes one of the cells. There "32,767" pushes the upload count from column 47 to 50, which
  // leaves nine cells up to column 58: 1234567890 loses its last digit and ":7" drops out, so
  // column 59 stays blank before HOME.
  const Case cases[] = {
      {15125, 11 * 60 + 50, 1234567, 5, 123456789, "   10 11:50 ",
       "G (12-19-2026)Sec(0)=99999Times On= 5   Up:Dn=123456789:7  HOME=Help 9999 12:00 "},
      // A logon far from the clock gives negative minutes used.
      {65, 12 * 60 + 3000, -1234567, 32767, 1234567890, "  -99 11:50 ",
       "G (12-19-2026)Sec(0)=-9999Times On=32,767  Up:Dn=123456789 HOME=Help   60 12:00 "},
  };
  for (const Case& c : cases) {
    v.caller.minutesLeft = c.minutesLeft;
    v.caller.logonMinute = c.logonMinute;
    v.caller.securityLevel = c.level;
    v.caller.timesOn = c.timesOn;
    v.caller.totalUploads = c.uploads;
    StatusLine(v);
    EXPECT_EQ(row24(69, 12), c.row24) << c.minutesLeft;
    EXPECT_EQ(row25(1, 80), c.row25) << c.minutesLeft;
  }
}

TEST_F(StatusLineTest, TimesOnForms) {
  // A single digit gets a blank before it and three after; longer counts get two after, and four
  // digits or more get a comma. "Up:Dn" therefore moves: column 41 for 5, 40 for 12 and 44 for
  // 12,345.
  const std::pair<std::int16_t, const char*> cases[] = {
      {5, "Times On= 5   Up:Dn="},        {12, "Times On=12  Up:Dn="},
      {123, "Times On=123  Up:Dn="},      {1234, "Times On=1,234  Up:Dn="},
      {12345, "Times On=12,345  Up:Dn="}, {10000, "Times On=10,000  Up:Dn="},
  };
  for (const auto& [times, shown] : cases) {
    v.caller.timesOn = times;
    StatusLine(v);
    EXPECT_EQ(row25(27, static_cast<int>(std::string(shown).size())), shown) << times;
  }
}

TEST_F(StatusLineTest, ErrorCorrectionMarkOnlyForARemoteCaller) {
  struct Case {
    bool localMode, errorCorrected;
    const char* shown;
  };
  // The nine cells from column 3 reach just past the bracket. Without the E the text is one cell
  // shorter, and the first letter of the name comes into view. A local caller gets no E whatever
  // the flag says.
  const Case cases[] = {{false, true, "(38400E) "},
                        {false, false, "(38400) J"},
                        {true, true, "(38400) J"},
                        {true, false, "(38400) J"}};
  for (const auto& c : cases) {
    v.caller.localMode = c.localMode;
    v.caller.errorCorrected = c.errorCorrected;
    StatusLine(v);
    EXPECT_EQ(row24(3, 9), c.shown) << c.localMode << "/" << c.errorCorrected;
  }
}

// The number has two cells. One digit leaves the second blank, two digits fill both, and the
// colour covers both either way.
TEST_F(StatusLineTest, NodeNumberOfOneOrTwoDigits) {
  v.caller.nodeNumber = 12;
  StatusLine(v);
  EXPECT_EQ(row24(1, 3), "12(");
  expectAttr(24, 1, 2, kNode);
}

// With the fixture's short name the title starts at column 31; 30 letters move it to 44.
TEST_F(StatusLineTest, LongNamePushesTheDoorNameRight) {
  v.caller.userName = std::string(30, 'N');
  StatusLine(v);
  // "(38400E) " and the name end in column 41; two blanks, then the door's name.
  EXPECT_EQ(row24(40, 20), "NN  Q&Z Lotto! v1.50");
}

TEST_F(StatusLineTest, NameAsLongAsTheRowIsCutAtColumn80) {
  v.caller.userName = std::string(120, 'N');
  // With no logon time to cover them, columns 74 to 80 show how far the name runs. The minutes
  // still stand in 71 to 73, over the name.
  v.caller.logonTimeText = "";
  StatusLine(v);
  EXPECT_EQ(row24(71, 10), " 10NNNNNNN");
  EXPECT_EQ(row25(1, 1), "G");  // nothing wrapped onto the next row
  EXPECT_EQ(console.text(1, 1, 10), std::string(10, ' '));
}

TEST_F(StatusLineTest, PcboardSysopFlagBlinksInColumn74) {
  v.caller.dropFileKind = kDropPcboardSys;
  v.caller.sysopFlagChar = "X";
  StatusLine(v);
  EXPECT_EQ(row24(73, 7), "0X11:50");
  EXPECT_EQ(console.attr(24, 74), kFlag);
  EXPECT_EQ(console.attr(24, 75), kGrey);
  // The flag character is still set, so only the drop file kind can blank the cell: a repaint has
  // to clear what the previous one left in column 74.
  v.caller.dropFileKind = kDropDoorSys;
  StatusLine(v);
  EXPECT_EQ(row24(74, 1), " ");
}

TEST_F(StatusLineTest, AnsiLetterAndDisplayOff) {
  v.caller.ansiTerminal = false;
  StatusLine(v);
  EXPECT_EQ(row25(1, 1), "A");
  // With the display off nothing changes on the screen, but the counters still move.
  v.caller.screenDisplay = false;
  // Drops the output of the first call, so that the empty output below speaks for the second call
  // alone.
  console.takeOutput();
  clock.advanceSeconds(60);
  StatusLine(v);
  EXPECT_EQ(console.output(), "");
  // At 12:01 the door has run 6 minutes, and 60 - 6 = 54, while the row still shows the 55 painted
  // before.
  EXPECT_EQ(v.caller.minutesLeftNow, 54);
  EXPECT_EQ(row25(71, 3), " 55");
}

TEST_F(StatusLineTest, HomeTwiceShowsTheHelpThenTheStatus) {
  v.caller.printerOn = true;
  v.caller.pageBell = false;
  v.caller.callerAlarm = true;
  StatusLine(v);
  StatusHelp(v);
  EXPECT_EQ(v.screen.HelpShown, 1);
  // The bytes 0x18 to 0x1b are read back as cells, so 0x1b has to be drawn as a character here and
  // must not start an escape sequence.
  EXPECT_EQ(row24(1, 80),
            "1  \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level     \x1b = Subtract "
            "Level  ");
  EXPECT_EQ(row25(1, 80),
            "  F3=Print[Y]  F4=Page[N]  F5=Shell  F7=Alarm[Y]  F8=Dump  F9=Display  F10=Chat ");
  expectAttr(24, 1, 2, kNode);
  expectAttr(24, 3, 80, kGrey);
  StatusHelp(v);
  EXPECT_EQ(v.screen.HelpShown, 0);
  EXPECT_EQ(row25(60, 9), "HOME=Help");
}

// The drop file kind also selects the keys listed on row 24; the node number keeps its place at
// the left.
TEST_F(StatusLineTest, PcboardHelpFillsRow24ToColumn79) {
  v.caller.dropFileKind = kDropUsersSys;
  StatusHelp(v);
  EXPECT_EQ(row24(1, 80),
            "1 ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1a = Level+   \x1b = "
            "Level- ");
}

TEST_F(StatusLineTest, F3WithTheHelpShownRepaintsItWithTheNewSetting) {
  StatusHelp(v);
  EXPECT_EQ(row25(12, 1), "N");
  // What the printer key does: toggle, forget the help, show it again.
  v.caller.printerOn = true;
  // Without this the next call would find the help shown and switch back to the status row instead
  // of painting the help again with the new letter in column 12.
  v.screen.HelpShown = 0;
  StatusHelp(v);
  EXPECT_EQ(v.screen.HelpShown, 1);
  EXPECT_EQ(row25(12, 1), "Y");
}

// StatusLine clears the flag as well as the rows, so the next StatusHelp shows the help and does
// not need two calls.
TEST_F(StatusLineTest, TheNextStatusLineReplacesTheHelp) {
  StatusHelp(v);
  StatusLine(v);
  EXPECT_EQ(v.screen.HelpShown, 0);
  EXPECT_EQ(row25(60, 9), "HOME=Help");
}

TEST_F(StatusLineTest, HelpWithTheDisplayOffOnlyFlips) {
  v.caller.screenDisplay = false;
  StatusHelp(v);
  EXPECT_EQ(v.screen.HelpShown, 1);
  StatusHelp(v);
  EXPECT_EQ(v.screen.HelpShown, 0);
  EXPECT_EQ(console.output().find("F3=Print"), std::string::npos);
  // The flag has flipped twice, yet neither the help nor the status has reached the row.
  EXPECT_EQ(row25(1, 80), std::string(80, ' '));
}

}  // namespace
}  // namespace qz
