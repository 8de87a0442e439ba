// The yes/no flags at the edge of each drop file: what each format spells for yes and no becomes
// the flag, and the writer of the same format spells the flag back the way it came.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dropfile/pcboard.h"
#include "dropfile_fixture.h"

namespace qz {
namespace {

using Flag = bool CallerRecord::*;

// One line of a fixture replaced and the flag it must give. The flag is a pointer to member, so a
// single table can check different fields of the record.
struct FlagLine {
  DropFileKind kind;
  const char* fixture;
  // Counted from 1, as withLines expects.
  int line;
  std::string text;
  Flag flag;
  bool value;
  std::optional<std::string> writtenBack;  // absent: the format does not write the flag back
};

TEST(FlagLines, EachFormatsYesAndNoReadAndWrittenBack) {
  using R = CallerRecord;
  const FlagLine cases[] = {
      {kDropDoorSys, "door52.sys", 6, "Y", &R::screenDisplay, true, "Y"},
      {kDropDoorSys, "door52.sys", 6, "N", &R::screenDisplay, false, "N"},
      {kDropDoorSys, "door52.sys", 7, "Y", &R::printerOn, true, "Y"},
      {kDropDoorSys, "door52.sys", 7, "N", &R::printerOn, false, "N"},
      {kDropDoorSys, "door52.sys", 8, "Y", &R::pageBell, true, "Y"},
      {kDropDoorSys, "door52.sys", 8, "N", &R::pageBell, false, "N"},
      {kDropDoorSys, "door52.sys", 9, "Y", &R::callerAlarm, true, "Y"},
      {kDropDoorSys, "door52.sys", 9, "N", &R::callerAlarm, false, "N"},
      {kDropDoorSys, "door52.sys", 20, "GR", &R::colorGraphics, true, "GR"},
      {kDropDoorSys, "door52.sys", 20, "NG", &R::colorGraphics, false, "NG"},
      {kDropDoorSys, "door52.sys", 38, "Y", &R::errorCorrected, true, "Y"},
      {kDropDoorSys, "door52.sys", 38, "N", &R::errorCorrected, false, "N"},
      {kDropUserinfoDat, "userinfo.dat", 5, "Y", &R::errorCorrected, true, "Y"},
      {kDropUserinfoDat, "userinfo.dat", 5, "N", &R::errorCorrected, false, "N"},
      {kDropSfdoorsDat, "sfdoors.dat", 21, "TRUE", &R::errorCorrected, true, "TRUE"},
      {kDropSfdoorsDat, "sfdoors.dat", 21, "FALSE", &R::errorCorrected, false, "FALSE"},
      {kDropSfdoorsDat, "sfdoors.dat", 10, "TRUE", &R::ansiTerminal, true, "TRUE"},
      {kDropSfdoorsDat, "sfdoors.dat", 10, "TRUE", &R::colorGraphics, true, "TRUE"},
      {kDropSfdoorsDat, "sfdoors.dat", 10, "FALSE", &R::ansiTerminal, false, "FALSE"},
      {kDropTribbsSys, "tribbs.sys", 6, " Y ", &R::ansiTerminal, true, "Y"},
      {kDropTribbsSys, "tribbs.sys", 6, "N", &R::ansiTerminal, false, "N"},
      {kDropTribbsSys, "tribbs.sys", 16, "Y", &R::errorCorrected, true, "Y"},
      {kDropTribbsSys, "tribbs.sys", 16, " N", &R::errorCorrected, false, "N"},
      {kDropCallinfoBbs, "callinfo.bbs", 6, "COLOR", &R::colorGraphics, true, "COLOR"},
      {kDropCallinfoBbs, "callinfo.bbs", 6, "MONO", &R::colorGraphics, false, "MONO"},
      {kDropCallinfoBbs, "callinfo.bbs", 33, "MNP5", &R::errorCorrected, true, "MNP5"},
      {kDropCallinfoBbs, "callinfo.bbs", 33, "V42BIS", &R::errorCorrected, false, "V42BIS"},
      {kDropDorinfoDef, "dorinfo1.def", 10, "1", &R::colorGraphics, true, "1"},
      {kDropDorinfoDef, "dorinfo1.def", 10, "0", &R::colorGraphics, false, "0"},
      {kDropDorinfoDef, "dorinfo1.def", 4, "COM0", &R::localMode, true, "COM0"},
      {kDropDorinfoDef, "dorinfo1.def", 4, "COM2", &R::localMode, false, "COM2"},
      {kDropDoor32Sys, "door32/telnet.sys", 10, "1", &R::ansiTerminal, true, {}},
      {kDropDoor32Sys, "door32/telnet.sys", 10, "0", &R::ansiTerminal, false, {}},
      {kDropChainTxt, "chain.txt", 14, "1", &R::colorGraphics, true, {}},
      {kDropChainTxt, "chain.txt", 14, "0", &R::colorGraphics, false, {}},
  };
  for (const auto& c : cases) {
    // LineCase compares strings, so asText turns both the flag and the expected value into "true"
    // or "false". The lambda holds c by reference, which works because expectLineCases calls it
    // before it returns. An empty writtenBack skips the check of the written line.
    test::expectLineCases(
        c.kind, c.fixture,
        {{c.line, c.text, [&c](const CallerRecord& r) { return test::asText(r.*c.flag); },
          test::asText(c.value), c.writtenBack}});
  }
}

// PCBOARD.SYS holds its flags as "-1" or " 0" at the start of the record.
TEST(FlagLines, PcboardSysFlagsReadAndWrittenBack) {
  using R = CallerRecord;
  struct Case {
    // Bytes from the start of the record, counted from 0; each flag takes two.
    std::size_t offset;
    const char* bytes;
    Flag flag;
    bool value;
    const char* writtenBack;  // nullptr: not written back
  };
  // "0 " also reads as no, but goes back in the usual form " 0", so the bytes may change although
  // the flag did not.
  const Case cases[] = {
      {0, "-1", &R::screenDisplay, true, "-1"},      {0, " 0", &R::screenDisplay, false, " 0"},
      {2, "-1", &R::printerOn, true, "-1"},          {2, " 0", &R::printerOn, false, " 0"},
      {4, "-1", &R::pageBell, true, "-1"},           {4, " 0", &R::pageBell, false, " 0"},
      {6, "-1", &R::callerAlarm, true, "-1"},        {6, " 0", &R::callerAlarm, false, " 0"},
      {6, "0 ", &R::callerAlarm, false, " 0"},       {9, "-1", &R::errorCorrected, true, nullptr},
      {9, " 0", &R::errorCorrected, false, nullptr},
  };
  for (const auto& c : cases) {
    std::string record = test::fixture("pcboard.sys").substr(0, kPcboardSysSize);
    // Two bytes replace two, so the record keeps its length and the fields behind the flag stay at
    // their offsets.
    record.replace(c.offset, 2, c.bytes);
    // Both kinds go through the same parser and writer and must treat the flags alike.
    for (DropFileKind kind : {kDropPcboardSys, kDropUsersSys}) {
      CallerRecord r;
      // Set by hand, since the parser is called directly and not through readDropFile.
      // pcboardSysRecordFor is not passed the kind, so the record has to carry it.
      r.dropFileKind = kind;
      parsePcboardSysRecord(r, record, kind);
      EXPECT_EQ(r.*c.flag, c.value) << c.offset << " [" << c.bytes << "] " << kind;
      const std::string written = pcboardSysRecordFor(r).substr(c.offset, 2);
      // Where the flag is not written back, its two bytes must come out just as they were read, so
      // the input itself is the expected text.
      EXPECT_EQ(written, c.writtenBack != nullptr ? c.writtenBack : c.bytes)
          << c.offset << " [" << c.bytes << "] " << kind;
    }
  }
}

// The sysop's toggles change the flag; each format writes what it spells for the new setting.
TEST(FlagLines, ToggledFlagsWrittenInEachFormatsSpelling) {
  // With both settings tried, one pass changes each flag whatever the fixture holds.
  for (bool on : {false, true}) {
    CallerRecord doorSys = test::parsedBy(kDropDoorSys, test::fixture("door52.sys"), "DOOR.SYS");
    doorSys.screenDisplay = on;
    doorSys.printerOn = on;
    doorSys.pageBell = on;
    doorSys.callerAlarm = on;
    const std::vector<std::string> lines = test::linesOf(formatDropText(kDropDoorSys, doorSys));
    for (int line = 6; line <= 9; ++line)
      EXPECT_EQ(lines[static_cast<std::size_t>(line - 1)], on ? "Y" : "N") << line;

    CallerRecord pcb;
    pcb.dropFileKind = kDropPcboardSys;
    parsePcboardSysRecord(pcb, test::fixture("pcboard.sys").substr(0, kPcboardSysSize),
                          kDropPcboardSys);
    pcb.screenDisplay = on;
    pcb.printerOn = on;
    pcb.pageBell = on;
    pcb.callerAlarm = on;
    // The same four flags lie side by side at offsets 0, 2, 4 and 6, so the first 8 bytes show
    // them all.
    EXPECT_EQ(pcboardSysRecordFor(pcb).substr(0, 8), on ? "-1-1-1-1" : " 0 0 0 0");
  }
}

}  // namespace
}  // namespace qz
