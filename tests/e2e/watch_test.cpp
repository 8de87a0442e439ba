// The sysop's console on any terminal: a visit under a pty host (the pty is the caller's line and
// the door's controlling terminal, so the door has no console of its own) watched with qzlotto
// WATCH from other ptys, and qzlotto WHO. Every screen is rendered by libvterm: the caller's from
// its CP437 bytes, a watcher's from UTF-8.
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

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
  // Whether a door answers on node `node`'s socket.
  bool offered(int node) {
    const std::string path = dir.path() + "/.qzwatch/node" + std::to_string(node) + ".sock";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool live = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return live;
  }

  std::unique_ptr<Terminal> watcher(const std::vector<std::string>& words = {"WATCH", "1"},
                                    uid_t uid = 0) {
    return std::make_unique<Terminal>(DoorSpec{.dir = dir.path(),
                                               .args = words,
                                               .env = {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}},
                                               // Another account runs the copy it can reach.
                                               .program = uid != 0 ? anyAccountBinary() : QZ_BINARY,
                                               .line = DoorSpec::Line::Pty,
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

// On a terminal of 80 x 24 the watch shows the console as the door's own console would on one:
// the status rows on the terminal's last two rows, the text window's bottom rows above them.
TEST_F(Watch, ASmallerTerminalShowsTheStatusRowsOnItsLastTwo) {
  auto door = doorAtMenu();
  auto watch = watcher();
  expectMirror(*door, *watch);
  watch->resize(24, 80);
  // The line saying what is cut stands over the first row until the screen there changes, which
  // on a loaded machine may be before the status rows are seen: it is looked for all along.
  bool cutLineShown = false;
  ASSERT_TRUE(watch->until([&](const VtermScreen& s) {
    cutLineShown = cutLineShown || s.text(1).find("row 1 of 80x25 not shown") != std::string::npos;
    return s.text(23).find("JOHN DOE") != std::string::npos && s.text(24, 71, 3) == " 60";
  })) << watch->rows(23, 24)[0]
      << "\n"
      << watch->rows(23, 24)[1];
  EXPECT_TRUE(cutLineShown) << watch->rows(1, 1)[0];
  // The text rows above are the caller's rows 2 to 23 (row 1 is what does not fit), but for the
  // first, which holds that line.
  const std::vector<std::string> caller = door->rows(2, 22);
  const std::vector<std::string> shown = watch->rows(1, 21);
  for (std::size_t i = 1; i < caller.size(); ++i) EXPECT_EQ(shown[i], caller[i]) << "row " << i + 2;
  watch->type(kUp);
  ASSERT_TRUE(watch->until([](const VtermScreen& s) { return s.text(24, 71, 3) == " 65"; }))
      << watch->rows(24, 24)[0];
  quit(*door);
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
  EXPECT_TRUE(dir.exists(".qzwatch/node1.sock"));  // left behind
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
  EXPECT_FALSE(dir.exists(".qzwatch/node1.sock"));  // a door that ends removes its socket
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
    EXPECT_NE(other->wait(), 0);
  }
  // Opened to everyone, the door still refuses the connection by its credentials.
  ASSERT_EQ(::chmod((dir.path() + "/.qzwatch").c_str(), 0777), 0);
  ASSERT_EQ(::chmod((dir.path() + "/.qzwatch/node1.sock").c_str(), 0777), 0);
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

}  // namespace
}  // namespace qz::test
