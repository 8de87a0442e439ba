#include "door/caller_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dropfile/drop_formats.h"
#include "storage/files.h"
#include "system/dos_text.h"

namespace qz {
namespace {

// One spelling the game's records can hold and its CP437 screens show.
TEST(CallerNames, FittedForTheRecordsAndTheScreens) {
  struct Case {
    std::string name;
    std::string fitted;
  };
  const Case cases[] = {
      {"John Doe", "John Doe"},
      // A double quote would end the quoted field of tickets.dat.
      {"John \"JJ\" Doe", "John 'JJ' Doe"},
      {"\"", "'"},
      // UTF-8 from a UTF-8 host becomes the PC's bytes: é 0x82, Ñ 0xA5, ú 0xA3, ñ 0xA4, Ω 0xEA.
      {"Jos\xc3\xa9 N\xc3\xba\xc3\xb1\x65z", "Jos\x82 N\xa3\xa4\x65z"},
      {"\xc3\x91o\xc3\xb1o", "\xa5o\xa4o"},
      {"\xce\xa9mega",
       "\xea"
       "mega"},
      // A character CP437 has not.
      {"Zo\xc3\xab \xe6\x97\xa5", "Zo\x89 ?"},
      {"\xf0\x9f\x98\x80 Smile", "? Smile"},
      {"\"Jos\xc3\xa9\"", "'Jos\x82'"},
      // Not UTF-8: the bytes are CP437 already (a DOS-era host) and stay.
      {"Jos\x82 N\xa3\xa4\x65z", "Jos\x82 N\xa3\xa4\x65z"},
      {"Jos\xc3\xa9 \x82", "Jos\xc3\xa9 \x82"},
      {"\xc0\xa9", "\xc0\xa9"},          // an overlong form
      {"\xed\xa0\x80", "\xed\xa0\x80"},  // a surrogate
      {"Jos\xc3", "Jos\xc3"},            // cut short
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(fittedName(c.name), c.fitted) << c.name;
}

TEST(CallerNames, EveryNameOfTheRecord) {
  CallerRecord r;
  r.userName = "Jos\xc3\xa9 \"Pepe\" N\xc3\xba\xc3\xb1\x65z";
  r.firstName = "Jos\xc3\xa9";
  r.lastName = "N\xc3\xba\xc3\xb1\x65z";
  r.aliasName = "\"Pepe\"";
  r.city = "M\xc3\xa1laga";
  fitCallerNames(r);
  EXPECT_EQ(r.userName, "Jos\x82 'Pepe' N\xa3\xa4\x65z");
  EXPECT_EQ(r.firstName, "Jos\x82");
  EXPECT_EQ(r.lastName, "N\xa3\xa4\x65z");
  EXPECT_EQ(r.aliasName, "'Pepe'");
  EXPECT_EQ(r.city, "M\xc3\xa1laga");  // written back as the host wrote it, never a player
}

// The drop file goes back with its own bytes: the name as the host spelt it, upper-cased when
// the game upper-cased it.
TEST(CallerNames, WrittenBackAsTheDropFileSpeltThem) {
  CallerRecord r;
  r.userName = "Jos\xc3\xa9 \"Pepe\" N\xc3\xba\xc3\xb1\x65z";
  r.aliasName = "Pepe";
  r.comPortText = "COM1:";
  r.minutesLeftNow = 30;
  r.mainDirectoryPath = "C:\\BBS";
  r.genDirectoryPath = "C:\\GEN";
  fitCallerNames(r);
  r.userName = platform::upperCase(r.userName);  // as the game does
  const std::vector<std::string> lines = platform::splitTextLines(formatDropText(kDropDoorSys, r));
  EXPECT_EQ(lines.at(9), "JOS\xc3\xa9 \"PEPE\" N\xc3\xba\xc3\xb1\x45Z");
  EXPECT_EQ(lines.at(35), "Pepe");
  r.userName = "SOMEBODY ELSE";
  EXPECT_EQ(platform::splitTextLines(formatDropText(kDropDoorSys, r)).at(9), "SOMEBODY ELSE");
}

}  // namespace
}  // namespace qz
