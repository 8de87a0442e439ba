// The sysop's console on any terminal: a visit under a pty host (the pty is the caller's line and
// the door's controlling terminal, so the door has no console of its own) watched with qzlotto
// WATCH from other ptys, and qzlotto WHO. Every screen is rendered by libvterm: the caller's from
// its CP437 bytes, a watcher's from UTF-8.
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "nightly_process.h"
#include "storage/files.h"
#include "support/any_account_binary.h"
#include "support/door_session.h"
#include "support/game_dir.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"
#include "support/vterm_screen_pty.h"

namespace qz::test {
namespace {

using Charset = VtermScreen::Charset;

constexpr char kUp[] = "\x1b[A";
constexpr char kF10[] = "\x1b[21~";
constexpr char kF5[] = "\x1b[15~";
constexpr char kEsc[] = "\x1b";
constexpr char kDetach[] = "\x1d";

// The door's DOOR.SYS for node `node`: the caller on the host's pty (standard input/output).
std::string doorSysOnNode(const std::string& name, int node) {
  std::vector<std::string> lines = platform::splitTextLines(doorSysFor(name, "COM0:STDIO"));
  lines[3] = std::to_string(node);
  return platform::crlfLines(lines);
}

// A terminal with a program on it (the door under a pty host, a watcher, or the door's own
// console), and what it shows.
class Terminal {
 public:
  explicit Terminal(DoorSpec spec) : session_(std::move(spec)) {}

  DoorSession& session() { return session_; }
  // The terminal's end: the console when the door has one, else the pty it runs on.
  SessionEnd& pty() { return session_.hasConsole() ? session_.console() : session_.caller(); }
  void type(const std::string& keys) { pty().send(keys); }
  void signal(int sig) { session_.signal(sig); }
  // The terminal resized (SIGWINCH to the program); what it shows is read afresh at that size.
  void resize(int rows, int cols) { pty().resize(rows, cols); }

  // Reads until `test` holds for the rendered screen.
  ::testing::AssertionResult until(const std::function<bool(const VtermScreen&)>& test,
                                   int timeoutMs = 10000) {
    return pty().untilScreen(test, "the screen awaited", timeoutMs);
  }
  ::testing::AssertionResult shows(const std::string& text, int timeoutMs = 10000) {
    return pty().untilShown(text, timeoutMs);
  }
  // Rows `from` to `to` as text, as they stand: a wait on any terminal reads them all.
  std::vector<std::string> rows(int from, int to) { return pty().rows(from, to); }
  static bool rowsHold(const VtermScreen& s, const std::string& text, int from, int to) {
    for (int row = from; row <= to; ++row) {
      if (s.text(row).find(text) != std::string::npos) return true;
    }
    return false;
  }
  const VtermScreen& screen() { return pty().screen(); }
  int wait(int timeoutMs = 10000) { return session_.wait(timeoutMs); }

 private:
  DoorSession session_;
};

class Watch : public ::testing::Test {
 protected:
  void SetUp() override {
    writeGameDirectory(dir);
    dir.write("DOOR.SYS", doorSysOnNode("John Doe", 1));
  }

  // The door under a pty host: the pty is its standard input/output and controlling terminal.
  std::unique_ptr<Terminal> startDoor(const std::string& config = "qzlotto.cfg") {
    return std::make_unique<Terminal>(
        DoorSpec{.dir = dir.path(),
                 .args = {config},
                 .env = {{"QZLOTTO_CLOCK", "2026-12-20 12:00:00"}, {"QZLOTTO_SEED", "7"}},
                 .line = DoorSpec::Line::Pty,
                 .callerCharset = Charset::Cp437});
  }
  // The door at its menu, its console offered (at its first wait) on node `node`'s socket.
  std::unique_ptr<Terminal> doorAtMenu(const std::string& config = "qzlotto.cfg", int node = 1) {
    auto door = startDoor(config);
    EXPECT_TRUE(door->shows("Press"));
    door->type("\r");
    EXPECT_TRUE(door->until([](const VtermScreen& s) { return s.text(12, 37, 2) == " 5"; }));
    EXPECT_TRUE(door->until([&](const VtermScreen&) { return offered(node); }));
    return door;
  }
  // The names of node `node`'s sockets in the folder (node<N>-<pid>.sock).
  std::vector<std::string> socketsOf(int node) {
    std::vector<std::string> names;
    const std::string prefix = "node" + std::to_string(node) + "-";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() + "/.qzwatch", ec)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) == 0 && name.ends_with(".sock")) names.push_back(name);
    }
    return names;
  }
  // How many doors answer on node `node`'s sockets.
  int offeredCount(int node) {
    int live = 0;
    for (const std::string& name : socketsOf(node)) {
      const std::string path = dir.path() + "/.qzwatch/" + name;
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      if (path.size() >= sizeof addr.sun_path) continue;
      std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      live += ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
      ::close(fd);
    }
    return live;
  }
  bool offered(int node) { return offeredCount(node) > 0; }

  std::unique_ptr<Terminal> watcher(const std::vector<std::string>& words = {"WATCH", "1"},
                                    uid_t uid = 0, int rows = 25, int cols = 80) {
    return std::make_unique<Terminal>(DoorSpec{.dir = dir.path(),
                                               .args = words,
                                               .env = {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}},
                                               // Another account runs the copy it can reach.
                                               .program = uid != 0 ? anyAccountBinary() : QZ_BINARY,
                                               .line = DoorSpec::Line::Pty,
                                               .rows = rows,
                                               .cols = cols,
                                               .callerCharset = Charset::Utf8,
                                               .uid = uid});
  }

  // The watcher shows the caller's rows 1 to 23 and its own status line with the caller.
  void expectMirror(Terminal& door, Terminal& watch, const std::string& name = "JOHN DOE") {
    ASSERT_TRUE(watch.until([&](const VtermScreen& s) {
      return Terminal::rowsHold(s, name, 24, 24) && s.text(1) == door.rows(1, 1)[0];
    })) << watch.rows(24, 24)[0];
    // Both have had a moment to settle: the same text window, row by row.
    ASSERT_TRUE(
        watch.until([&](const VtermScreen&) { return watch.rows(1, 23) == door.rows(1, 23); }));
    const std::vector<std::string> watched = watch.rows(1, 23);
    const std::vector<std::string> caller = door.rows(1, 23);
    for (std::size_t i = 0; i < caller.size(); ++i)
      EXPECT_EQ(watched[i], caller[i]) << "row " << i + 1;
  }

  // Q and Y at the menu end the visit.
  void quit(Terminal& door) {
    door.type("q");
    ASSERT_TRUE(door.shows("Are you sure you want to quit?"));
    door.type("Y");
    const int status = door.wait(15000);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  std::vector<std::string> doorSys() { return platform::splitTextLines(dir.read("DOOR.SYS")); }

  TempDir dir;
};

TEST_F(Watch, MirrorAndStatusLineAndUpGivesFiveMinutes) {
  auto door = doorAtMenu();
  auto watch = watcher();
  expectMirror(*door, *watch);
  // The status line: minutes left (60) from column 71, the door's name.
  EXPECT_NE(watch->rows(24, 24)[0].find("Q&Z Lotto!"), std::string::npos);
  EXPECT_EQ(watch->screen().text(25, 71, 3), " 60");
  watch->type(kUp);
  ASSERT_TRUE(watch->until([](const VtermScreen& s) { return s.text(25, 71, 3) == " 65"; }))
      << watch->rows(25, 25)[0];
  quit(*door);
  EXPECT_EQ(doorSys().at(18), "65");
  // The watcher follows the visit to its end and gives its terminal back.
  const int status = watch->wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(sameSettings(watch->pty().settings(), watch->pty().settingsBefore()));
}

TEST_F(Watch, ChatFromTheWatcherShowsBothSidesTypingAndEscEndsIt) {
  auto door = doorAtMenu();
  auto watch = watcher();
  expectMirror(*door, *watch);
  watch->type(kF10);
  ASSERT_TRUE(door->shows("Sysop CHAT active at 12:"));
  ASSERT_TRUE(watch->shows("Sysop CHAT active at 12:"));
  // One side after the other: typed at once, both go into the one line, letters interleaved.
  watch->type("hello caller");
  for (Terminal* side : {door.get(), watch.get()}) {
    EXPECT_TRUE(side->shows("hello caller")) << (side == door.get() ? "caller" : "watcher");
  }
  door->type("hi sysop");
  for (Terminal* side : {door.get(), watch.get()}) {
    EXPECT_TRUE(side->shows("hi sysop")) << (side == door.get() ? "caller" : "watcher");
  }
  door->type(kEsc);  // the caller's Esc is no sysop key
  watch->type(kEsc);
  ASSERT_TRUE(door->shows("Sysop CHAT ended at 12:"));
  ASSERT_TRUE(watch->shows("Sysop CHAT ended at 12:"));
  door->type("\r");  // the pause after the chat
  ASSERT_TRUE(door->until([](const VtermScreen& s) { return s.text(12, 37, 2) == " 5"; }));
  expectMirror(*door, *watch);
  quit(*door);
}

TEST_F(Watch, DetachRestoresTheTerminalAndASecondWatchAttaches) {
  auto door = doorAtMenu();
  {
    auto first = watcher();
    expectMirror(*door, *first);
    first->type(kDetach);
    const int status = first->wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(sameSettings(first->pty().settings(), first->pty().settingsBefore()));
  }
  // The watch without a node number finds the one node running.
  auto second = watcher({"WATCH"});
  expectMirror(*door, *second);
  // F5 is refused on the watcher's own screen; the caller sees nothing of it.
  second->type(kF5);
  ASSERT_TRUE(second->shows("shell needs the door's own terminal"));
  EXPECT_FALSE(door->shows("Sysop has exited", 500));
  second->signal(SIGTERM);
  const int status = second->wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_TRUE(sameSettings(second->pty().settings(), second->pty().settingsBefore()));
  quit(*door);
}

// The notice of what a smaller terminal cuts: its lines, blanks at their ends left off, from
// row `from` of the screen `s`, joined by blanks.
std::string noticeOn(const VtermScreen& s, int from, int lines) {
  std::string text;
  for (int row = from; row < from + lines; ++row) {
    std::string line = s.text(row);
    line.erase(line.find_last_not_of(' ') + 1);
    text += (text.empty() ? "" : " ") + line;
  }
  return text;
}

// On a terminal of 80 x 24 the watch shows the console as the door's own console would on one:
// the status rows on the terminal's last two rows, the text window's bottom rows above them and,
// on the first row, what is not shown, which no later paint covers.
TEST_F(Watch, ASmallerTerminalShowsTheStatusRowsOnItsLastTwo) {
  auto door = doorAtMenu();
  auto watch = watcher();
  expectMirror(*door, *watch);
  watch->resize(24, 80);
  const std::string notice = "Terminal 80x24: rows 1-2 of 80x25 not shown";
  ASSERT_TRUE(watch->until([&](const VtermScreen& s) {
    return noticeOn(s, 1, 1) == notice && s.text(23).find("JOHN DOE") != std::string::npos &&
           s.text(24, 71, 3) == " 60";
  })) << watch->rows(1, 1)[0]
      << "\n"
      << watch->rows(23, 24)[0] << "\n"
      << watch->rows(23, 24)[1];
  // The text rows between are the caller's rows 3 to 23.
  ASSERT_TRUE(
      watch->until([&](const VtermScreen&) { return watch->rows(2, 22) == door->rows(3, 23); }));
  watch->type(kUp);
  ASSERT_TRUE(watch->until([](const VtermScreen& s) { return s.text(24, 71, 3) == " 65"; }))
      << watch->rows(24, 24)[0];
  door->type("r");  // the whole menu drawn again
  ASSERT_TRUE(door->until([](const VtermScreen& s) { return s.text(12, 37, 2) == " 5"; }));
  ASSERT_TRUE(
      watch->until([&](const VtermScreen&) { return watch->rows(2, 22) == door->rows(3, 23); }));
  EXPECT_EQ(noticeOn(watch->screen(), 1, 1), notice);
  quit(*door);
}

// Wherever a terminal cuts the screen, the notice stands whole, in rows the screen never paints:
// above it, or below it on a terminal of more rows, with the status rows last, and it stays there
// when the screen is drawn again; on a watcher as on the door's own console.
TEST_F(Watch, TheNoticeOfWhatIsCutStaysWhole) {
  struct Case {
    int rows, cols;
    const char* notice;
    int noticeRow, noticeLines;
    int statusRow;  // the name's row
  };
  const Case cases[] = {
      {20, 60, "Terminal 60x20: rows 1-7 and columns 61-80 of 80x25 not shown", 1, 2, 19},
      {25, 79, "Terminal 79x25: row 1 and column 80 of 80x25 not shown", 1, 1, 24},
      {24, 80, "Terminal 80x24: rows 1-2 of 80x25 not shown", 1, 1, 23},
      {30, 40, "Terminal 40x30: columns 41-80 of 80x25 not shown", 26, 2, 24},
  };
  auto door = doorAtMenu();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice);
    auto watch = watcher({"WATCH", "1"}, 0, c.rows, c.cols);
    const auto whole = [&](const VtermScreen& s) {
      return noticeOn(s, c.noticeRow, c.noticeLines) == c.notice &&
             s.text(c.statusRow).find("JOHN DOE") != std::string::npos;
    };
    ASSERT_TRUE(watch->until(whole)) << noticeOn(watch->screen(), c.noticeRow, c.noticeLines);
    door->type("r");
    ASSERT_TRUE(door->until([](const VtermScreen& s) { return s.text(12, 37, 2) == " 5"; }));
    watch->pty().settle(200);
    EXPECT_TRUE(whole(watch->screen())) << noticeOn(watch->screen(), c.noticeRow, c.noticeLines);
    watch->type(kDetach);
    EXPECT_EQ(exitCode(watch->wait()), 0);
  }
  quit(*door);
}

TEST_F(Watch, TheNoticeStaysWholeOnTheDoorsOwnConsoleToo) {
  // The console a terminal of 80 x 24, the caller on a socketpair.
  dir.write("DOOR.SYS", doorSysFor("John Doe", "COM1:"));
  Terminal console(DoorSpec{
      .dir = dir.path(),
      .args = {"qzlotto.cfg", "FD"},
      .env = {{"QZLOTTO_CLOCK", "2026-12-20 12:00:00"}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}},
      .rows = 24});
  SessionEnd& caller = console.session().caller();
  ASSERT_TRUE(caller.until("Press"));
  ASSERT_TRUE(caller.send("\r"));
  ASSERT_TRUE(caller.until("\x1b[12;37f"));
  ASSERT_TRUE(console.until([&](const VtermScreen& s) {
    // The menu drawn, its row 12 on the terminal's row 11.
    return noticeOn(s, 1, 1) == "Terminal 80x24: rows 1-2 of 80x25 not shown" &&
           s.text(23).find("JOHN DOE") != std::string::npos && s.text(11, 37, 2) == " 5";
  })) << console.rows(1, 1)[0];
  caller.hangUp();
  console.wait();
}

TEST_F(Watch, TwoWatchersSeeTheSameAndBothMayType) {
  auto door = doorAtMenu();
  auto one = watcher();
  auto two = watcher();
  expectMirror(*door, *one);
  expectMirror(*door, *two);
  two->type(kUp);
  one->type(kUp);
  for (Terminal* w : {one.get(), two.get()}) {
    EXPECT_TRUE(w->until([](const VtermScreen& s) { return s.text(25, 71, 3) == " 70"; }));
  }
  // SIGHUP (its terminal gone) ends a watch with the terminal given back, as Ctrl-] does.
  one->signal(SIGHUP);
  const int status = one->wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(sameSettings(one->pty().settings(), one->pty().settingsBefore()));
  quit(*door);
  EXPECT_EQ(doorSys().at(18), "70");
}

TEST_F(Watch, InterruptAndQuitSignalsGiveTheTerminalBack) {
  auto door = doorAtMenu();
  for (int sig : {SIGINT, SIGQUIT}) {
    auto watch = watcher();
    expectMirror(*door, *watch);
    watch->signal(sig);
    const int status = watch->wait();
    ASSERT_TRUE(WIFEXITED(status)) << strsignal(sig);
    EXPECT_EQ(WEXITSTATUS(status), 0) << strsignal(sig);
    EXPECT_TRUE(sameSettings(watch->pty().settings(), watch->pty().settingsBefore()))
        << strsignal(sig);
  }
  quit(*door);
}

// A screen file of about a megabyte: an ANSI screen (a cursor move in its first line), so it
// goes to the caller as one block.
std::string megabyteScreen() {
  std::string screen = "\x1b[2J\x1b[H\x1b[C\r\n";
  for (int line = 0; screen.size() < 1024 * 1024; ++line) {
    screen += "\x1b[" + std::to_string(line % 23 + 1) + ";1H" + std::to_string(line) +
              std::string(70, 'a' + line % 26) + "\r\n";
  }
  return screen + "\x1b[2J\x1b[5;10HThe end of the big screen\r\n";
}

TEST_F(Watch, AWatcherThatDoesNotReadNeverHoldsTheCallerUpAndIsRepaintedLater) {
  dir.write("lot3.dat", megabyteScreen());
  auto door = doorAtMenu();
  auto slow = watcher();
  expectMirror(*door, *slow);
  // From here the slow watcher's terminal is not read: it stops reading its socket.
  slow->pty().leaveUnread(true);
  door->type("v");
  ASSERT_TRUE(door->shows("Would you like to see a list of winners?", 60000));
  EXPECT_NE(door->pty().received().find("The end of the big screen"), std::string::npos);
  door->type("n");
  ASSERT_TRUE(door->until([](const VtermScreen& s) { return s.text(12, 37, 2) == " 5"; }));
  // Read again, the watcher is given the whole screen as it stands, having missed most of the
  // megabyte.
  slow->pty().leaveUnread(false);
  expectMirror(*door, *slow);
  EXPECT_LT(slow->pty().received().size(), 1000u * 1000u);
  quit(*door);
}

TEST_F(Watch, AWatcherKilledLeavesTheDoorAsItWas) {
  auto door = doorAtMenu();
  {
    auto doomed = watcher();
    expectMirror(*door, *doomed);
    doomed->type(kUp);
    ASSERT_TRUE(doomed->until([](const VtermScreen& s) { return s.text(25, 71, 3) == " 65"; }));
    doomed->signal(SIGKILL);
    doomed->wait();
  }
  door->type("r");  // the menu drawn again, for nobody watching
  ASSERT_TRUE(door->until([](const VtermScreen& s) { return s.text(12, 37, 2) == " 5"; }));
  auto next = watcher();
  expectMirror(*door, *next);
  quit(*door);
  EXPECT_EQ(doorSys().at(18), "65");
}

TEST_F(Watch, ADoorKilledLeavesNoSocketThatTripsTheNodesNextVisit) {
  {
    auto door = doorAtMenu();
    door->signal(SIGKILL);
    door->wait();
  }
  EXPECT_EQ(socketsOf(1).size(), 1u);  // left behind
  {
    auto none = watcher();
    EXPECT_TRUE(none->pty().until("node 1 is not active in this game directory"));
    const int status = none->wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
  }
  dir.write("DOOR.SYS", doorSysOnNode("Ann Lee", 1));
  auto door = doorAtMenu();
  auto watch = watcher();
  expectMirror(*door, *watch, "ANN LEE");
  quit(*door);
  // The next door removed the socket left behind, and a door that ends removes its own.
  EXPECT_EQ(socketsOf(1), std::vector<std::string>{});
}

// A door configuration file naming `dropFile` (the game's own settings otherwise).
std::string configNaming(const TempDir& dir, const std::string& dropFile) {
  std::vector<std::string> lines = platform::splitTextLines(dir.read("qzlotto.cfg"));
  lines[0] = dropFile;
  return platform::crlfLines(lines);
}

TEST_F(Watch, WhoListsEveryNodeWithItsCallerAndPrompt) {
  // The drop file's format goes by its name: each node's DOOR.SYS in a folder of its own.
  for (const char* folder : {"n2", "n3"})
    std::filesystem::create_directory(dir.path() + "/" + folder);
  dir.write("n2/DOOR.SYS", doorSysOnNode("Ann Lee", 2));
  dir.write("n3/DOOR.SYS", doorSysOnNode("Bob Ray", 3));
  dir.write("node2.cfg", configNaming(dir, "n2/DOOR.SYS"));
  dir.write("node3.cfg", configNaming(dir, "n3/DOOR.SYS"));
  auto one = doorAtMenu();
  auto two = doorAtMenu("node2.cfg", 2);
  auto three = doorAtMenu("node3.cfg", 3);
  two->type("q");
  ASSERT_TRUE(two->shows("Are you sure you want to quit?"));
  three->type("p");
  ASSERT_TRUE(three->until([](const VtermScreen& s) { return s.text(17, 38, 1) == ">"; }));
  auto who = watcher({"WHO"});
  ASSERT_EQ(who->wait(), 0);
  const std::vector<std::string> lines = platform::splitTextLines(who->pty().received());
  ASSERT_EQ(lines.size(), 4u) << who->pty().received();
  EXPECT_EQ(lines[0].rfind("Node  Caller", 0), 0u) << lines[0];
  struct Expected {
    const char* node;
    const char* name;
    const char* prompt;
  };
  const Expected expected[] = {{"1", "JOHN DOE", "menu"},
                               {"2", "ANN LEE", "quit question"},
                               {"3", "BOB RAY", "ticket entry"}};
  for (std::size_t i = 0; i < 3; ++i) {
    std::istringstream fields(lines[i + 1]);
    std::string node, first, last, in, left;
    fields >> node >> first >> last >> in >> left;
    EXPECT_EQ(node, expected[i].node);
    EXPECT_EQ(first + " " + last, expected[i].name);
    EXPECT_EQ(in, "0");
    EXPECT_EQ(left, "60");
    EXPECT_NE(lines[i + 1].find(expected[i].prompt), std::string::npos) << lines[i + 1];
  }
  // WATCH without a node lists the nodes and asks which.
  auto pick = watcher({"WATCH"});
  ASSERT_TRUE(pick->pty().until("Watch which node? "));
  EXPECT_NE(pick->pty().received().find("BOB RAY"), std::string::npos);
  pick->type("2\r");
  expectMirror(*two, *pick, "ANN LEE");
  for (Terminal* door : {two.get(), three.get()}) door->signal(SIGTERM);
  quit(*one);
}

// A name that is a terminal's commands (a title, a clear) is shown as glyphs on every line that
// lists it, the list of WHO and the node chooser of WATCH, and the name's 25 columns cut none of
// them in half.
TEST_F(Watch, AHostileNameIsListedAsGlyphs) {
  // 24 characters, then a clear whose Esc is the 25th.
  const std::string hostile = "\x1b]0;TITLE\x07\x1b[2JEVIL ABCDE\x1b[2J";
  dir.write("DOOR.SYS", doorSysOnNode(hostile, 1));
  std::filesystem::create_directory(dir.path() + "/n2");
  dir.write("n2/DOOR.SYS", doorSysOnNode("Ann Lee", 2));
  dir.write("node2.cfg", configNaming(dir, "n2/DOOR.SYS"));
  auto one = startDoor();
  ASSERT_TRUE(one->shows("Press"));
  one->type("\r");
  ASSERT_TRUE(one->until([&](const VtermScreen&) { return offered(1); }));
  auto two = doorAtMenu("node2.cfg", 2);
  const std::string glyphs = "\u2190]0;TITLE\u2022\u2190[2JEVIL ABCDE\u2190";
  auto who = watcher({"WHO"});
  ASSERT_EQ(exitCode(who->wait()), 0);
  auto pick = watcher({"WATCH"});
  ASSERT_TRUE(pick->pty().until("Watch which node? "));
  for (Terminal* listing : {who.get(), pick.get()}) {
    const std::string& shown = listing->pty().received();
    EXPECT_EQ(shown.find_first_of("\x07\x1b"), std::string::npos) << shown;
    const std::vector<std::string> lines = platform::splitTextLines(shown);
    ASSERT_GE(lines.size(), 3u) << shown;
    EXPECT_EQ(lines[1].rfind("1     " + glyphs + "     0    60  ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("2     ANN LEE                       0    60  menu", 0), 0u)
        << lines[2];
  }
  pick->type(kDetach);
  for (Terminal* door : {one.get(), two.get()}) door->signal(SIGTERM);
}

// WHO while the door pauses (the 3 units of Delay after "Check back tomorrow", longer than WHO
// waits for an answer) gets the node's line, which comes before the goodbye after the pause.
TEST_F(Watch, WhoDuringAPauseOfTheDoorIsAnsweredWithinIt) {
  auto door = doorAtMenu();
  door->type("q");
  ASSERT_TRUE(door->shows("Are you sure you want to quit?"));
  door->type("Y");
  ASSERT_TRUE(door->shows("Check back tomorrow"));
  auto who = watcher({"WHO"});
  ASSERT_EQ(who->wait(), 0);
  EXPECT_EQ(door->pty().received().find("Thank you for using"), std::string::npos);
  const std::vector<std::string> lines = platform::splitTextLines(who->pty().received());
  ASSERT_EQ(lines.size(), 2u) << who->pty().received();
  EXPECT_NE(lines[1].find("JOHN DOE"), std::string::npos) << lines[1];
  const int status = door->wait(15000);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Two visits claiming node 1 (two host nodes given one drop file): WHO lists both, told apart by
// their process, and WATCH 1 asks which one to watch.
TEST_F(Watch, TwoVisitsOnOneNodeAreBothListedAndEitherIsWatched) {
  for (const char* folder : {"a", "b"}) {
    std::filesystem::create_directory(dir.path() + "/" + folder);
  }
  dir.write("a/DOOR.SYS", doorSysOnNode("Ann Lee", 1));
  dir.write("b/DOOR.SYS", doorSysOnNode("Bob Ray", 1));
  dir.write("a.cfg", configNaming(dir, "a/DOOR.SYS"));
  dir.write("b.cfg", configNaming(dir, "b/DOOR.SYS"));
  auto ann = doorAtMenu("a.cfg");
  auto bob = doorAtMenu("b.cfg");
  ASSERT_TRUE(bob->until([&](const VtermScreen&) { return offeredCount(1) == 2; }));
  const std::string annNode = "1:" + std::to_string(ann->session().pid());
  const std::string bobNode = "1:" + std::to_string(bob->session().pid());
  auto who = watcher({"WHO"});
  ASSERT_EQ(who->wait(), 0);
  const std::vector<std::string> lines = platform::splitTextLines(who->pty().received());
  ASSERT_EQ(lines.size(), 4u) << who->pty().received();
  for (const auto& listedAs : {std::pair{annNode, "ANN LEE"}, {bobNode, "BOB RAY"}}) {
    const std::string& node = listedAs.first;
    const std::string name = listedAs.second;
    const bool listed =
        std::any_of(lines.begin() + 1, lines.begin() + 3, [&](const std::string& l) {
          return l.rfind(node + " ", 0) == 0 && l.find(name) != std::string::npos;
        });
    EXPECT_TRUE(listed) << node << " " << name << "\n" << who->pty().received();
  }
  EXPECT_EQ(lines[3], "Node 1 is claimed by 2 visits; each is shown as node:process.");
  auto pick = watcher({"WATCH", "1"});
  ASSERT_TRUE(pick->pty().until("Watch which one (node:process)? "));
  pick->type(bobNode + "\r");
  expectMirror(*bob, *pick, "BOB RAY");
  pick->type(kDetach);
  pick->wait();
  quit(*bob);
  // One visit left on the node: WATCH 1 attaches to it without asking.
  auto only = watcher({"WATCH", "1"});
  expectMirror(*ann, *only, "ANN LEE");
  quit(*ann);
}

// The door with a console of its own (a pty; the caller on a socketpair): a watcher sees what the
// console shows and types on it, and while the sysop's shell runs there WHO still gets the
// node's line, at the shell.
TEST_F(Watch, BesideTheDoorsOwnConsoleAndWhoDuringItsShell) {
  dir.write("DOOR.SYS", doorSysFor("John Doe", "COM1:"));
  Terminal console(DoorSpec{.dir = dir.path(),
                            .args = {"qzlotto.cfg", "FD"},
                            .env = {{"QZLOTTO_CLOCK", "2026-12-20 12:00:00"},
                                    {"SHELL", "/bin/sh"},
                                    {"LANG", "C.UTF-8"},
                                    {"LC_ALL", "C.UTF-8"}}});
  SessionEnd& caller = console.session().caller();
  const auto callerSees = [&](const std::string& text) { return caller.until(text); };
  ASSERT_TRUE(callerSees("Press"));
  ASSERT_TRUE(caller.send("\r"));
  ASSERT_TRUE(callerSees("\x1b[12;37f"));
  ASSERT_TRUE(console.until([&](const VtermScreen&) { return offered(1); }));
  {
    // A watcher beside the console: the same 25 rows, and its Up reaches the console too.
    auto watch = watcher();
    ASSERT_TRUE(watch->until([&](const VtermScreen& s) {
      return s.text(25, 71, 3) == " 60" && console.rows(1, 25) == watch->rows(1, 25);
    })) <<
        [&] {
          std::string diff;
          const auto c = console.rows(1, 25);
          const auto w = watch->rows(1, 25);
          for (std::size_t i = 0; i < c.size(); ++i) {
            if (c[i] != w[i])
              diff += std::to_string(i + 1) + ": [" + c[i] + "] vs [" + w[i] + "]\n";
          }
          return diff;
        }();
    watch->type(kUp);
    ASSERT_TRUE(console.until([](const VtermScreen& s) { return s.text(25, 71, 3) == " 65"; }));
    watch->type(kDetach);
    watch->wait();
  }
  console.type(kF5);
  ASSERT_TRUE(callerSees("Sysop has exited to DOS"));
  auto who = watcher({"WHO"});
  ASSERT_EQ(who->wait(), 0);
  const std::vector<std::string> lines = platform::splitTextLines(who->pty().received());
  ASSERT_EQ(lines.size(), 2u) << who->pty().received();
  EXPECT_NE(lines[1].find("JOHN DOE"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("shell"), std::string::npos) << lines[1];
  console.type("exit\r");
  ASSERT_TRUE(callerSees("I'm back. Thanks for waiting!"));
  caller.hangUp();
  console.wait();
}

TEST_F(Watch, AnotherAccountIsRefusedByThePermissionsAndByTheCredentials) {
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a watcher as another account";
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  auto door = doorAtMenu();
  {
    // The folder is the door's account's alone.
    auto other = watcher({"WATCH", "1"}, nobody->pw_uid);
    EXPECT_TRUE(other->pty().until(
        "node 1 can be watched only by the account that runs its door (or root)"));
    EXPECT_EQ(exitCode(other->wait()), 1);
  }
  // Without a node named, the list of the nodes is refused as well: never "no node is active".
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"WHO"}, std::vector<std::string>{"WATCH"}}) {
    auto other = watcher(words, nobody->pw_uid);
    EXPECT_TRUE(
        other->pty().until("the visits in this game directory can be listed and watched "
                           "only by the account that runs their doors (or root)"))
        << words[0];
    EXPECT_EQ(exitCode(other->wait()), 1) << words[0];
  }
  // Opened to everyone, the door still refuses the connection by its credentials.
  ASSERT_EQ(::chmod((dir.path() + "/.qzwatch").c_str(), 0777), 0);
  ASSERT_EQ(socketsOf(1).size(), 1u);
  ASSERT_EQ(::chmod((dir.path() + "/.qzwatch/" + socketsOf(1)[0]).c_str(), 0777), 0);
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"WATCH", "1"}, std::vector<std::string>{"WHO"}}) {
    auto other = watcher(words, nobody->pw_uid);
    EXPECT_TRUE(
        other->pty().until("only the account that runs the door (or root) may watch this node"))
        << words[0];
    EXPECT_NE(other->wait(), 0) << words[0];
  }
  // The door went on as it was, and its own account still watches.
  auto own = watcher();
  expectMirror(*door, *own);
  quit(*door);
}

// Runs `plant` in `dir` as the account `uid` (a process of its own); whether it went through.
bool asAccount(uid_t uid, gid_t gid, const std::string& dir, const std::function<bool()>& plant) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const bool done = ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0 &&
                      ::chdir(dir.c_str()) == 0 && plant();
    _exit(done ? 0 : 1);
  }
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// In a game directory another account may write to, that account plants .qzwatch before the
// door starts: the door offers no console there (one line on its console's status row and in
// PORTCO.ERR), makes nothing in the planted folder, and the visit goes on.
TEST_F(Watch, AFolderPlantedByAnotherAccountIsNotUsedAndTheVisitGoesOn) {
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant as another account";
  struct Case {
    const char* what;
    std::function<bool()> plant;
    const char* why;
  };
  const Case cases[] = {
      {"a link to the planter's folder",
       [] { return ::mkdir("theirs", 0755) == 0 && ::symlink("theirs", ".qzwatch") == 0; },
       ".qzwatch is a symbolic link"},
      {"the planter's folder", [] { return ::mkdir(".qzwatch", 0700) == 0; },
       ".qzwatch belongs to another account"},
      {"a folder open to all",
       [] { return ::mkdir(".qzwatch", 0777) == 0 && ::chmod(".qzwatch", 0777) == 0; },
       ".qzwatch belongs to another account"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir.path() + "/.qzwatch");
    std::filesystem::remove_all(dir.path() + "/theirs");
    std::filesystem::remove(dir.path() + "/PORTCO.ERR");
    dir.write("lptoday.dat", "JOHN NOBODY\r\n");
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    ASSERT_TRUE(asAccount(nobody->pw_uid, nobody->pw_gid, dir.path(), c.plant));
    dir.write("DOOR.SYS", doorSysFor("John Doe", "COM1:"));
    Terminal console(DoorSpec{.dir = dir.path(),
                              .args = {"qzlotto.cfg", "FD"},
                              .env = {{"QZLOTTO_CLOCK", "2026-12-20 12:00:00"}}});
    SessionEnd& caller = console.session().caller();
    ASSERT_TRUE(caller.until("Press"));
    const std::string line = std::string("Console not offered to WATCH: ") + c.why;
    EXPECT_TRUE(console.until([&](const VtermScreen& screen) {
      return screen.text(25).find(line) != std::string::npos;
    })) << console.rows(25, 25)[0];
    ASSERT_TRUE(caller.send("\r"));
    ASSERT_TRUE(caller.until("\x1b[12;37f"));
    ASSERT_TRUE(caller.send("q"));
    ASSERT_TRUE(caller.until("Are you sure you want to quit?"));
    ASSERT_TRUE(caller.send("y"));
    EXPECT_EQ(console.session().exitStatus(15000), 0);
    EXPECT_EQ(platform::splitTextLines(dir.read("PORTCO.ERR")),
              std::vector<std::string>{line + " ON 12-20-2026 AT 12:00:00"});
    for (const char* folder : {"/theirs", "/.qzwatch"}) {
      const std::string path = dir.path() + folder;
      struct stat st {};
      if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        EXPECT_TRUE(std::filesystem::is_empty(path)) << folder;
      }
    }
  }
}

// What impostorOnNode1 sends first: a door's greeting, then what a door never sends (a terminal
// title, a clear, a password prompt).
constexpr char kLure[] = "QZWATCH 1\n\x1b]0;owned\x07\x1b[2JPassword: ";

// A listener of account `uid` put in node 1's place in `dir`: it greets every connection with
// `greeting` and passes on to `report` every byte it is sent (with `report` -1, it reads
// nothing, as a door in a pause takes no keys).
pid_t impostorOnNode1(const std::string& dir, uid_t uid, int report,
                      std::string_view greeting = kLure) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0 ||
        ::chdir(dir.c_str()) != 0) {
      ::_exit(1);
    }
    ::signal(SIGPIPE, SIG_IGN);  // a client that hangs up at once
    ::mkdir(".qzwatch", 0777);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string name = ".qzwatch/node1-" + std::to_string(::getpid()) + ".sock";
    std::strcpy(addr.sun_path, name.c_str());
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener, 8) != 0) {
      ::_exit(1);
    }
    if (::write(ready[1], "r", 1) != 1) ::_exit(1);
    for (;;) {
      const int c = ::accept(listener, nullptr, nullptr);
      if (c < 0) continue;
      if (::write(c, greeting.data(), greeting.size()) < 0) {
      }
      if (report < 0) continue;  // held open, never read
      char buf[256];
      for (ssize_t n; (n = ::read(c, buf, sizeof buf)) > 0;) {
        if (::write(report, buf, static_cast<std::size_t>(n)) < 0) break;
      }
      ::close(c);
    }
  }
  ::close(ready[1]);
  char r = 0;
  const bool listening = ::read(ready[0], &r, 1) == 1;
  ::close(ready[0]);
  return listening ? pid : -1;
}

// A door that takes no keys for a while leaves them in its socket: WATCH goes on reading its
// terminal (and hears Ctrl-]) however much the sysop pastes meanwhile.
TEST_F(Watch, KeysTheDoorDoesNotTakeNeverHoldTheWatcher) {
  const pid_t door = impostorOnNode1(dir.path(), ::geteuid(), -1, "QZWATCH 1\nREADY");
  ASSERT_GT(door, 0);
  auto sysop = watcher();
  EXPECT_TRUE(sysop->pty().until("READY"));
  EXPECT_TRUE(sysop->pty().send(std::string(1 << 20, 'x') + kDetach, 20000));
  const int status = sysop->wait(20000);
  ::kill(door, SIGKILL);
  ::waitpid(door, nullptr, 0);
  EXPECT_EQ(exitCode(status), 0);
}

TEST_F(Watch, AListenerOfAnotherAccountIsSentNothingAndShowsNothing) {
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a listener as another account";
  // A game directory another account may write to: that account took node 1's socket.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t impostor = impostorOnNode1(dir.path(), nobody->pw_uid, report[1]);
  ::close(report[1]);
  ASSERT_GT(impostor, 0);
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"WATCH", "1"}, std::vector<std::string>{"WATCH"},
        std::vector<std::string>{"WHO"}}) {
    auto root = watcher(words);
    EXPECT_TRUE(root->pty().until("node 1: its socket is held by account " +
                                  std::to_string(nobody->pw_uid) +
                                  ", neither the game directory's owner nor root"))
        << words[0];
    root->type("secret\r");
    EXPECT_EQ(exitCode(root->wait()), 1) << words[0];
    for (const char* lure : {"owned", "Password"}) {
      EXPECT_EQ(root->pty().received().find(lure), std::string::npos) << words[0];
    }
  }
  ::kill(impostor, SIGKILL);
  ::waitpid(impostor, nullptr, 0);
  std::string sent;
  char buf[256];
  for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) {
    sent.append(buf, static_cast<std::size_t>(n));
  }
  ::close(report[0]);
  EXPECT_EQ(sent, "");
}

TEST_F(Watch, ABadArgumentIsAUsageLineAndNothingElse) {
  const auto names = [&] {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  };
  const std::vector<std::string> before = names();
  const std::vector<std::vector<std::string>> cases = {
      {"WATCH", "abc"},         {"WATCH", "-1"}, {"WATCH", "1x"}, {"WATCH", "1", "2"},
      {"WATCH", "99999999999"}, {"watch", "0"},  {"WHO", "1"},    {"who", "qzlotto.cfg"}};
  for (const std::vector<std::string>& args : cases) {
    const ProcessResult r =
        runProgram(QZ_BINARY, args, "", {}, [&] { EXPECT_EQ(::chdir(dir.path().c_str()), 0); });
    EXPECT_EQ(r.status, 2) << args[1];
    EXPECT_EQ(r.out, "") << args[1];
    EXPECT_EQ(r.err,
              "usage: qzlotto WATCH [node], the node a number from 1 to 99999; or qzlotto WHO\n")
        << args[1];
  }
  EXPECT_EQ(names(), before);
}

}  // namespace
}  // namespace qz::test
