/*
 * Checks the door's command line in the two forms it can arrive in: one string for
 * parseDoorCommandLine, or arguments already split for parseDoorArguments. The tests walk tables
 * of cases and print the input with a failed check, so that the row can be found from the message.
 * The last test alone needs files, and makes them in a temporary directory.
 */
#include "door/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace qz {
namespace {

TEST(DoorCommandLine, WordsCountOnlyWhenTheyStandAlone) {
  // The path is the first word, even when that word is LOCAL and sets its flag too. An irqDigit of
  // -1 means that no digit was given; it is independent of irqFromEnvironment, as the row with
  // both /%IRQ% and /3 shows.
  struct Case {
    std::string line;
    std::string configPath;
    bool local;
    bool fossil;
    int irqDigit;
    bool irqFromEnvironment;
  };
  // In these rows %IRQ% counts only with a / or * outside the path: "qz.cfg %IRQ% /" sets the
  // flag, "/bbs/qz.cfg %IRQ%" does not.
  const Case cases[] = {
      {"LOCAL", "LOCAL", true, false, -1, false},
      {"local", "local", true, false, -1, false},
      {"D:\\DOORS\\QZLOTTO.CFG LOCAL", "D:\\DOORS\\QZLOTTO.CFG", true, false, -1, false},
      {"D:\\DOORS\\QZLOTTO.CFG /5 FD", "D:\\DOORS\\QZLOTTO.CFG", false, true, 5, false},
      {"  qz.cfg  fd ", "qz.cfg", false, true, -1, false},
      // Linux paths hold the words without meaning them.
      {"/usr/local/bbs/qzlotto.cfg", "/usr/local/bbs/qzlotto.cfg", false, false, -1, false},
      {"/home/fdoors/qz.cfg", "/home/fdoors/qz.cfg", false, false, -1, false},
      {"/5/qz.cfg", "/5/qz.cfg", false, false, -1, false},
      {"LOCALE.CFG", "LOCALE.CFG", false, false, -1, false},
      // Only the first digit of the interrupt word counts.
      {"qz.cfg /12", "qz.cfg", false, false, 1, false},
      {"qz.cfg /x", "qz.cfg", false, false, -1, false},
      {"qz.cfg /%IRQ%", "qz.cfg", false, false, -1, true},
      {"qz.cfg *%irq%", "qz.cfg", false, false, -1, true},
      {"qz.cfg %IRQ% /", "qz.cfg", false, false, -1, true},
      {"qz.cfg %IRQ%", "qz.cfg", false, false, -1, false},
      {"/bbs/qz.cfg %IRQ%", "/bbs/qz.cfg", false, false, -1, false},
      {"qz.cfg /%IRQ% /3", "qz.cfg", false, false, 3, true},
      {"", "", false, false, -1, false},
      {"   ", "", false, false, -1, false},
  };
  // Checks all five fields for each row, so a word that sets a flag of another word fails as well.
  for (const auto& c : cases) {
    const DoorCommandLine words = parseDoorCommandLine(c.line);
    EXPECT_EQ(words.configPath, c.configPath) << c.line;
    EXPECT_EQ(words.local, c.local) << c.line;
    EXPECT_EQ(words.fossil, c.fossil) << c.line;
    EXPECT_EQ(words.irqDigit, c.irqDigit) << c.line;
    EXPECT_EQ(words.irqFromEnvironment, c.irqFromEnvironment) << c.line;
  }
}

TEST(DoorCommandLine, ConnectWordKeepsItsAddressAsWritten) {
  struct Case {
    std::string line;
    bool connect;
    std::string address;
  };
  // The word matches in either case, but the address keeps its own, as in LocalHost:23. An empty
  // address with connect set differs from no CONNECT word at all.
  const Case cases[] = {
      {"qz.cfg CONNECT=5000", true, "5000"},
      {"qz.cfg connect=[::1]:5000 FD", true, "[::1]:5000"},
      {"qz.cfg CONNECT=LocalHost:23", true, "LocalHost:23"},
      {"qz.cfg CONNECT=", true, ""},
      {"qz.cfg", false, ""},
      // Only a word of its own, never inside the configuration path.
      {"/bbs/CONNECT=5000/qz.cfg", false, ""},
      {"qz.cfg XCONNECT=5000", false, ""},
  };
  for (const auto& c : cases) {
    const DoorCommandLine words = parseDoorCommandLine(c.line);
    EXPECT_EQ(words.connect, c.connect) << c.line;
    EXPECT_EQ(words.connectAddress, c.address) << c.line;
  }
}

TEST(DoorCommandLine, Utf8Word) {
  // The word must match whole, though in either case: UTF-8 and UTF8X leave the flag off.
  const std::pair<const char*, bool> cases[] = {
      {"qz.cfg UTF8", true},   {"qz.cfg utf8 FD", true}, {"qz.cfg", false},
      {"/utf8/qz.cfg", false}, {"qz.cfg UTF-8", false},  {"qz.cfg UTF8X", false},
  };
  for (const auto& [line, utf8] : cases) EXPECT_EQ(parseDoorCommandLine(line).utf8, utf8) << line;
}

// Arguments a host has split already: the first is the configuration path whole. A single
// argument is a joined command line when it holds a blank and no file has its name.
TEST(DoorCommandLine, FirstArgumentIsThePathWhole) {
  // The current directory is now a fresh one, so no file named "qz.cfg FD" can make that joined
  // line pass for a path.
  test::TempDir dir;
  // Has to come before the write, since an output stream creates a file but not its directory.
  std::filesystem::create_directory(dir.file("my doors"));
  dir.write("my doors/qz lotto.cfg", "door.sys\r\n");
  const std::string blanked = dir.file("my doors/qz lotto.cfg");
  struct Case {
    std::vector<std::string> arguments;
    std::string configPath;
    bool local;
    bool fossil;
  };
  // A lone argument with blanks stays whole only if the file exists: the written file does, while
  // the missing one is cut at its first blank to /srv/my. With a second argument the same missing
  // path stays whole.
  const Case cases[] = {
      {{blanked, "FD"}, blanked, false, true},
      {{blanked}, blanked, false, false},
      {{"/srv/my local/qz.cfg", "FD"}, "/srv/my local/qz.cfg", false, true},
      {{"/srv/my doors/missing.cfg", "fd utf8"}, "/srv/my doors/missing.cfg", false, true},
      {{"qz.cfg", "LOCAL"}, "qz.cfg", true, false},
      {{"LOCAL"}, "LOCAL", true, false},
      // The words handed over joined, in one argument.
      {{"qz.cfg FD"}, "qz.cfg", false, true},
      {{"D:\\DOORS\\QZLOTTO.CFG LOCAL"}, "D:\\DOORS\\QZLOTTO.CFG", true, false},
      {{"/srv/my doors/missing.cfg"}, "/srv/my", false, false},
      {{}, "", false, false},
  };
  for (const auto& c : cases) {
    const DoorCommandLine words = parseDoorArguments(c.arguments);
    // front() on an empty vector is undefined, so the row without arguments gets an empty label.
    const std::string line = c.arguments.empty() ? "" : c.arguments.front();
    EXPECT_EQ(words.configPath, c.configPath) << line;
    EXPECT_EQ(words.local, c.local) << line;
    EXPECT_EQ(words.fossil, c.fossil) << line;
  }
  // The arguments are joined by single blanks, and the path's own blanks get no quotes.
  EXPECT_EQ(parseDoorArguments({blanked, "FD", "UTF8"}).line, blanked + " FD UTF8");
  EXPECT_TRUE(parseDoorArguments({blanked, "FD", "UTF8"}).utf8);
}

}  // namespace
}  // namespace qz
