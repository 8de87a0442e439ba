/*
 * Saves and loads the game's small configuration files in a temporary directory and compares
 * bytes, values and errors. The sysop file is checked in both directions; the door file is written
 * verbatim by saveDoorConfig and read back trimmed by DoorConfigFile, which then goes on to hand
 * out the lines after the fourth. The special user file is only read, through specialAllowance. A
 * TempDir has to come first in each test, since the code under test uses file names without a
 * directory.
 */
#include <gtest/gtest.h>

#include "gamedata/door_config.h"
#include "gamedata/special_user.h"
#include "gamedata/sysop_config.h"
#include "support/temp_dir.h"
#include "system/runtime_error.h"

namespace qz::gamedata {
namespace {

using test::TempDir;

// Text lines are stored raw, without quotes or escapes, so an empty sixth prize line still needs
// its own line to keep the later ones in place.
const char kSysopCfg[] =
    "$500, a T-shirt, and fame\r\n"
    "line \"two\"\r\n"
    "5a\r\n"
    "5b\r\n"
    "6a\r\n"
    "\r\n"
    "/bbs/gen/lotto.ans\r\n"
    "/bbs/gen/lotto.asc\r\n"
    "49\r\n"
    "3\r\n";

TEST(SysopConfigFile, SavedAsEightPlainLinesAndTwoNumberLines) {
  TempDir dir;
  SysopConfig config{"$500, a T-shirt, and fame", "line \"two\"",       "5a", "5b", "6a", "",
                     "/bbs/gen/lotto.ans",        "/bbs/gen/lotto.asc", 49,   3};
  saveSysopConfig(config);
  EXPECT_EQ(dir.read("sysop.cfg"), kSysopCfg);
  SysopConfig back = loadSysopConfig();
  EXPECT_EQ(back.prize4Line1, "$500, a T-shirt, and fame");  // commas survive
  EXPECT_EQ(back.prize4Line2, "line \"two\"");
  EXPECT_EQ(back.prize6Line2, "");
  EXPECT_EQ(back.monoBulletinPath, "/bbs/gen/lotto.asc");
  EXPECT_EQ(back.highNumber, 49.0f);
  EXPECT_EQ(back.ticketsPerDay, 3.0f);
}

TEST(SysopConfigFile, MissingOrShortIsAFileError) {
  TempDir dir;
  struct Case {
    const char* bytes;  // nullptr: no file
    const char* error;
  };
  // The second case has nine of the ten lines, so only the last value is missing.
  const Case cases[] = {
      {nullptr, "File not found: sysop.cfg"},
      {"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n49\r\n", "Input Past End: sysop.cfg"},
      {"1\r\n2\r\n3\r\n", "Input Past End: sysop.cfg"},
  };
  for (const auto& c : cases) {
    // Removes what the case before wrote, so that a case with null bytes really runs without a
    // file.
    std::remove("sysop.cfg");
    if (c.bytes) dir.write("sysop.cfg", c.bytes);
    try {
      loadSysopConfig();
      ADD_FAILURE() << "loaded";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.describe(), c.error);
    }
  }
}

TEST(SysopConfigFile, ReadFromDosTextInAnyCase) {
  TempDir dir;
  // The file has an upper-case name, bare line feeds, blanks around the 12 and a closing Ctrl-Z,
  // and still loads in full.
  dir.write("SYSOP.CFG", "a\nb\nc\nd\ne\nf\ng\nh\n 12 \n2\n\x1a");
  SysopConfig config = loadSysopConfig();
  EXPECT_EQ(config.prize4Line1, "a");
  EXPECT_EQ(config.monoBulletinPath, "h");
  EXPECT_EQ(config.highNumber, 12.0f);
  EXPECT_EQ(config.ticketsPerDay, 2.0f);
}

TEST(DoorConfigFile, FourPlainLinesAsTyped) {
  TempDir dir;
  saveDoorConfig({"C:\\WILDCAT\\DOOR.SYS", "The Q&Z BBS, Node 1", " Ann", "Lee "});
  EXPECT_EQ(dir.read("qzlotto.cfg"),
            "C:\\WILDCAT\\DOOR.SYS\r\nThe Q&Z BBS, Node 1\r\n Ann\r\nLee \r\n");
}

TEST(DoorConfigFile, WhatTheUtilityWritesTheDoorReadsBack) {
  TempDir dir;
  saveDoorConfig({" /bbs/node1/DOOR.SYS ", "The Q&Z BBS", " Ann", "Lee "});
  // Adds two lines behind the four the utility wrote; nextLine must start with them and then
  // report the end.
  dir.write("qzlotto.cfg", dir.read("qzlotto.cfg") + "1\r\n7\r\n");
  DoorConfigFile file("qzlotto.cfg");
  EXPECT_EQ(file.values().dropFilePath, "/bbs/node1/DOOR.SYS");
  EXPECT_EQ(file.values().bbsName, "The Q&Z BBS");
  EXPECT_EQ(file.values().sysopFirstName, "Ann");
  EXPECT_EQ(file.values().sysopLastName, "Lee");
  std::string line;
  ASSERT_TRUE(file.nextLine(line));
  EXPECT_EQ(line, "1");
  ASSERT_TRUE(file.nextLine(line));
  EXPECT_EQ(line, "7");
  EXPECT_FALSE(file.nextLine(line));
}

TEST(DoorConfigFile, ALineShortIsInputPastEndNamingTheFile) {
  TempDir dir;
  dir.write("door.cfg", "DOOR.SYS\r\nBBS\r\nAnn\r\n");
  try {
    DoorConfigFile file("door.cfg");
    FAIL() << "a three-line file was read";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code, kErrInputPastEnd);
    EXPECT_EQ(e.file, "door.cfg");
  }
}

TEST(SpecialUsers, ExactNameLastMatchWins) {
  TempDir dir;
  struct Case {
    const char* file;
    const char* name;
    float allowance;
  };
  // The 3 passed in is the answer when no name matches. A match with 0 is a real allowance and
  // must not fall back to 3.
  const Case cases[] = {
      {"", "JOHN DOE", 3},
      {"JOHN DOE,5\r\n", "JOHN DOE", 5},
      {"JOHN DOE,5\r\nJOHN DOE,2\r\n", "JOHN DOE", 2},
      {"John Doe,5\r\n", "JOHN DOE", 3},
      {"john doe,5\r\n", "JOHN DOE", 3},
      {"\"DOE, JOHN\",9\r\nJOHN DOE,1\r\n", "DOE, JOHN", 9},
      {"ANN,4\r\nJOHN DOE,0\r\nBOB,7\r\n", "JOHN DOE", 0},
      {"  JOHN DOE,6\r\n\r\n", "JOHN DOE", 6},  // blanks before a field are skipped
  };
  for (const auto& c : cases) {
    dir.write("special.usr", c.file);
    EXPECT_EQ(specialAllowance(c.name, 3), c.allowance) << c.file;
  }
}

TEST(SpecialUsers, MissingFileIsAnError) {
  TempDir dir;
  EXPECT_THROW(specialAllowance("JOHN DOE", 3), RuntimeError);
}

}  // namespace
}  // namespace qz::gamedata
