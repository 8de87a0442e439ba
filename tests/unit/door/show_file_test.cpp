/*
 * Writes small files into a temporary directory, has ShowFile display them inside a DoorHarness,
 * and checks paging, screen clearing, errors and what the caller and the console receive. Keys
 * that answer the pauses are scheduled on the harness clock before door.run, since the run goes on
 * until the file is done. Several tests tell how a file was handled from the raw bytes: a file
 * shown line by line has a NUL before the CR LF of each line, while an ANSI screen goes out as one
 * block.
 */
#include "door/show_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "screen/screen_state.h"
#include "storage/files.h"
#include "support/door_harness.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"

namespace qz {
namespace {

using test::DoorHarness;
using test::TempDir;

// Every line carries its own number, so a test can tell from the output which lines were shown and
// on which row.
std::string numberedLines(int count) {
  std::string text;
  for (int n = 1; n <= count; ++n) text += "line " + std::to_string(n) + "\r\n";
  return text;
}

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The caller answers every prompt with `key`, one second after it appears.
void answerPrompts(DoorHarness& door, const std::string& key, int prompts) {
  // The times are fixed beforehand, at 1000, 2000 and so on. There may be more keys than prompts:
  // the paging test schedules four, though its cases have three prompts at most.
  for (int n = 1; n <= prompts; ++n) door.type(key, n * 1000);
}

TEST(ShowFile, PlainFilePausesEvery21Lines) {
  struct Case {
    int lines;
    i16 pauseAtEnd;
    std::size_t pauses;      // "or <E> to Exit" prompts
    std::size_t endPrompts;  // plain "to Continue " prompts
  };
  const Case cases[] = {
      {45, 0, 2, 0}, {21, 0, 1, 0}, {20, 0, 0, 0}, {20, 1, 0, 1}, {42, 1, 2, 1},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("lot5.dat", numberedLines(c.lines));
    DoorHarness door;
    auto& v = door.v;
    door.remoteCaller();
    answerPrompts(door, "\r", 4);
    EXPECT_EQ(door.run([&] { ShowFile(v, "lot5.dat", c.pauseAtEnd, 1); }), -1);
    const std::string sent = door.line.sent();
    EXPECT_EQ(countOf(sent, "to Continue or"), c.pauses) << c.lines;
    // The shared words are followed by "or" in the paging prompt and directly by an escape
    // sequence in the end prompt, which keeps the two counts apart.
    EXPECT_EQ(countOf(sent, "to Continue \x1b"), c.endPrompts) << c.lines;
    EXPECT_EQ(countOf(sent, std::string("\0\r\n", 3)), static_cast<std::size_t>(c.lines));
  }
}

TEST(ShowFile, LinesAfterAPauseStartOnAClearedScreen) {
  TempDir dir;
  dir.write("lot5.dat", numberedLines(45));
  DoorHarness door;
  auto& v = door.v;
  door.remoteCaller();
  door.clock.at(1500, [&] {
    EXPECT_EQ(door.console.text(1, 1, 8), "line 22 ");
    EXPECT_EQ(door.console.text(21, 1, 8), "line 42 ");
  });
  answerPrompts(door, "\r", 2);
  door.run([&] { ShowFile(v, "lot5.dat", 0, 1); });
  EXPECT_EQ(door.console.text(1, 1, 8), "line 43 ");
  EXPECT_EQ(door.console.text(3, 1, 8), "line 45 ");
  EXPECT_EQ(door.console.text(4, 1, 8), std::string(8, ' '));
  EXPECT_EQ(v.screen.CurRow, 4);
  // The caller's screen is cleared before line 22 and before line 43.
  const std::string sent = door.line.sent();
  // The clearing sequence has to stand directly before the line, so the bytes just ahead of it are
  // compared rather than searched for anywhere.
  const std::size_t clear = std::string("\x1b[2J\x1b[H").size();
  EXPECT_EQ(sent.substr(sent.find("line 22") - clear, clear), "\x1b[2J\x1b[H");
  EXPECT_EQ(sent.substr(sent.find("line 43") - clear, clear), "\x1b[2J\x1b[H");
}

// A line that fills column 80 takes one row, as any other line does, on both kinds of terminal:
// the page's last line is on row 21 when the pause comes, and a line after it is where the file
// puts it.
TEST(ShowFile, LinesThatFillColumn80TakeOneRowOnEveryTerminal) {
  using test::VtermScreen;
  const std::string rule(80, '-');
  std::vector<std::string> page;
  for (int n = 1; n <= 21; ++n) {
    page.push_back(n == 1 || n == 5 || n == 20 ? rule : "line " + std::to_string(n));
  }
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    bool ansi;
    int row;  // where `text` stands
    std::string text;
  };
  // A full rule uses one row, so the empty line after it is row 2 and "after" is row 3. The 160
  // characters fill rows 1 and 2 and also put "after" on row 3. Colour sequences take up no
  // columns, so the coloured rule counts as 80 wide.
  const Case cases[] = {
      {"a page with rules", page, true, 21, "line 21"},
      {"a page with rules to a plain caller", page, false, 21, "line 21"},
      {"a rule, then an empty line", {rule, "", "after"}, true, 3, "after"},
      {"a line of two rows", {std::string(160, '='), "after"}, true, 3, "after"},
      {"a rule in colour", {"\x1b[1;33m" + rule + "\x1b[0m", "after"}, true, 2, "after"},
      {"a rule last", {"before", rule}, true, 2, rule},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("lotto7.dat", platform::crlfLines(c.lines));
    DoorHarness door;
    auto& v = door.v;
    door.remoteCaller();
    v.caller.ansiTerminal = c.ansi;
    // A VT100 keeps the cursor in column 80 until the next character comes, while BBS terminals
    // commonly wrap at once. Feeding both the same bytes shows up a line break that suits only one
    // of them.
    VtermScreen vt100(VtermScreen::Charset::Cp437, 24);
    VtermScreen bbs(VtermScreen::Charset::Cp437, 24, 80, VtermScreen::Rules::AnsiBbs);
    // At the pause, or at the end for a file without one.
    bool rendered = false;
    auto render = [&] {
      // Feeding the bytes a second time would draw the page twice. A file with a pause is drawn at
      // 500, before the key at 1000 moves on; the call after the run then does nothing.
      if (rendered) return;
      rendered = true;
      vt100.feed(door.line.sent());
      bbs.feed(door.line.sent());
    };
    door.clock.at(500, render);
    door.type("\r", 1000);
    door.run([&] { ShowFile(v, "lotto7.dat", 0, 1); });
    render();
    for (int row = 1; row <= 24; ++row) {
      EXPECT_EQ(bbs.text(row), vt100.text(row)) << c.name << ", row " << row;
    }
    EXPECT_EQ(vt100.text(c.row, 1, static_cast<int>(c.text.size())), c.text) << c.name;
    if (c.lines.size() == 21) {
      // The pause below the page, the page whole.
      const std::string bottom = vt100.text(22) + vt100.text(23);
      EXPECT_NE(bottom.find("Press <ENTER> to Continue or <E> to Exit"), std::string::npos)
          << c.name;
    }
  }
}

TEST(ShowFile, EAtTheFirstPauseStopsButTheEndPauseStays) {
  TempDir dir;
  dir.write("lot5.dat", numberedLines(45));
  DoorHarness door;
  auto& v = door.v;
  door.remoteCaller();
  door.type("e", 1000);
  door.type("\r", 2000);
  door.run([&] { ShowFile(v, "lot5.dat", 1, 1); });
  const std::string sent = door.line.sent();
  EXPECT_EQ(countOf(sent, "line 22"), 0u);
  EXPECT_EQ(countOf(sent, "to Continue or"), 1u);
  EXPECT_EQ(countOf(sent, "to Continue \x1b"), 1u);
  EXPECT_EQ(door.clock.monotonicMillis(), 2000);
}

TEST(ShowFile, AnsiScreenGoesAsOneBlockAndIsNeverPaged) {
  // One of these sequences without a count, anywhere in the text, is enough to make the file an
  // ANSI screen.
  const std::string moves[] = {"\x1b[A", "\x1b[b", "\x1b[C", "\x1b[D", "\x1b[s"};
  for (const std::string& move : moves) {
    TempDir dir;
    std::string text = numberedLines(30);
    text.insert(text.find("line 3"), move);
    dir.write("lot1.dat", text +
                              "\x1a"
                              "SAUCE00 record\r\nafter\r\n");
    DoorHarness door;
    auto& v = door.v;
    door.remoteCaller();
    door.run([&] { ShowFile(v, "lot1.dat", 0, 1); });
    std::string joined;
    for (int n = 1; n <= 30; ++n) joined += (n == 3 ? move : "") + "line " + std::to_string(n);
    const std::string sent = door.line.sent();
    ASSERT_NE(sent.find(joined + std::string(1, '\0')), std::string::npos) << move;
    EXPECT_EQ(countOf(sent, "Continue"), 0u);
    // Nothing after the 0x1a byte is shown, neither the record nor the line behind it.
    EXPECT_EQ(countOf(sent, "SAUCE"), 0u);
    EXPECT_EQ(v.screen.CurRow, 30);
  }
}

TEST(ShowFile, CursorSequencesWithCountsAreNotAnAnsiScreen) {
  TempDir dir;
  // The cursor move has a count of 2, so the file is still shown line by line and both lines get
  // the NUL ending.
  dir.write("lot1.dat", "\x1b[2Aup two\r\n\x1b[1;33mcolour\r\n");
  DoorHarness door;
  auto& v = door.v;
  door.remoteCaller();
  door.run([&] { ShowFile(v, "lot1.dat", 0, 0); });
  EXPECT_EQ(countOf(door.line.sent(), std::string("\0\r\n", 3)), 2u);
}

TEST(ShowFile, MissingFileIsReportedAndTheDoorGoesOn) {
  TempDir dir;
  DoorHarness door;
  auto& v = door.v;
  door.remoteCaller();
  // pauseAtEnd is set and no key is scheduled, yet the run ends by itself: a missing file brings
  // the message, a bell and a delay, but no prompt.
  EXPECT_EQ(door.run([&] { ShowFile(v, "lot9.dat", 1, 1); }), -1);
  test::VtermScreen screen;
  screen.feed(door.line.sent());
  EXPECT_EQ(screen.text(2, 32, 15), "File not found!");
  EXPECT_NE(door.line.sent().find('\a'), std::string::npos);
  EXPECT_EQ(door.clock.monotonicMillis(), 1979);  // Delay 2
  EXPECT_EQ(v.screen.CurRow, 3);
}

// A screen that is there but is not a regular file is never waited on (a FIFO) nor taken for a
// missing one: it is the error handler's (75, "Path/File access error").
TEST(ShowFile, WhatIsNotARegularFileGoesToTheErrorHandler) {
  for (const bool fifo : {true, false}) {
    TempDir dir;
    if (fifo) {
      // If the FIFO could not be made, the name would be missing and the case would test something
      // else, so the test stops here.
      ASSERT_EQ(::mkfifo(dir.file("lot9.dat").c_str(), 0644), 0);
    } else {
      std::filesystem::create_directory(dir.file("lot9.dat"));
    }
    DoorHarness door;
    auto& v = door.v;
    door.remoteCaller();
    // The run gives 1 here instead of the -1 seen when ShowFile returns normally, even for a
    // missing file.
    EXPECT_EQ(door.run([&] { ShowFile(v, "lot9.dat", 1, 1); }), 1) << fifo;
    EXPECT_EQ(door.line.sent().find("File not found!"), std::string::npos) << fifo;
    EXPECT_TRUE(dir.read("PORTCO.ERR").starts_with("Portico: ERROR #  75  in Line"))
        << fifo << dir.read("PORTCO.ERR");
  }
}

TEST(ShowFile, NameIsTrimmedAndFoundWithoutRegardToCase) {
  TempDir dir;
  dir.write("lot1.dat", "hello\r\n");
  DoorHarness door;
  auto& v = door.v;
  door.remoteCaller();
  door.run([&] { ShowFile(v, "  LOT1.DAT  ", 0, 1); });
  EXPECT_NE(door.line.sent().find(std::string("hello\0\r\n", 8)), std::string::npos);
}

TEST(ShowFile, ModesClearHomeOrDisplay) {
  struct Case {
    i16 mode;
    bool cleared;
    std::string lineBytes;
  };
  // Mode 1 clears the screen. Mode 0 just moves the cursor home and then sends plain lines. Mode 2
  // sends a line with its own position and colour and a reset after it, in place of the NUL and CR
  // LF.
  const Case cases[] = {
      {1, true, std::string("hello\0\r\n", 8)},
      {0, false, std::string("hello\0\r\n", 8)},
      {2, false, "\x1b[1;1f\x1b[1;37;40mhello\x1b[0m"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("lot1.dat", "hello\r\n");
    DoorHarness door;
    auto& v = door.v;
    door.remoteCaller();
    // A start away from the top makes the move to row 1 visible in the modes that do not clear.
    v.screen.CurRow = 4;
    door.run([&] { ShowFile(v, "lot1.dat", 0, c.mode); });
    const std::string sent = door.line.sent();
    EXPECT_EQ(sent.find("\x1b[2J") != std::string::npos, c.cleared) << c.mode;
    EXPECT_NE(sent.find(c.lineBytes), std::string::npos) << c.mode;
    if (c.mode == 0) {
      EXPECT_EQ(sent.substr(0, 6), "\x1b[1;1f");
    }
  }
}

TEST(ShowFile, LocalRunSendsNothing) {
  TempDir dir;
  dir.write("lot1.dat", numberedLines(3));
  DoorHarness door;
  auto& v = door.v;
  door.localVisit();
  door.run([&] { ShowFile(v, "lot1.dat", 0, 1); });
  // The console still gets the lines; the caller's side stays empty, even of clearing sequences.
  EXPECT_EQ(door.line.sent(), "");
  EXPECT_EQ(door.console.text(1, 1, 6), "line 1");
  EXPECT_EQ(door.console.text(3, 1, 6), "line 3");
}

}  // namespace
}  // namespace qz
