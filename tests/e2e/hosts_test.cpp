// The real program under today's Linux hosts, each emulated as it hands a door its caller: a pty
// spawn with COM1: in DOOR.SYS and FD, a DOOR32.SYS naming an inherited socket or standard
// input/output, a connection back to a loopback port the host listens on (CONNECT=), and the one
// line on standard error when start-up cannot go on.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "storage/files.h"
#include "support/door_session.h"
#include "support/game_dir.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"

namespace qz::test {
namespace {

using Clock = std::chrono::steady_clock;

// DOOR32.SYS: comm type, handle, then a caller with 60 minutes, ANSI, on node 2.
std::string door32Sys(int commType, int handle, const std::string& name = "John Doe") {
  return platform::crlfLines({std::to_string(commType), std::to_string(handle), "38400", "Test BBS",
                              "7", name, "Johnny", "30", "60", "1", "2"});
}

// A listening TCP socket on a loopback address; its port.
struct Listener {
  explicit Listener(int family) {
    fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage address{};
    socklen_t size = 0;
    if (family == AF_INET) {
      auto* in = reinterpret_cast<sockaddr_in*>(&address);
      in->sin_family = AF_INET;
      in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      size = sizeof *in;
    } else {
      auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
      in6->sin6_family = AF_INET6;
      in6->sin6_addr = in6addr_loopback;
      size = sizeof *in6;
    }
    auto* any = reinterpret_cast<sockaddr*>(&address);
    if (fd < 0 || ::bind(fd, any, size) != 0 || ::listen(fd, 1) != 0 ||
        ::getsockname(fd, any, &size) != 0) {
      close();
      return;
    }
    port = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                                   : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  }
  ~Listener() { close(); }
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  // The door's connection; -1 when none came within 10 s.
  int accept() const {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) return -1;
    return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  }

  int fd = -1;
  int port = 0;
};

// One game folder as a new caller finds it, with a DOOR.SYS naming COM1:, and a door run in it.
struct Game {
  Game() {
    writeGameDirectory(dir);
    dir.write("DOOR.SYS", doorSysFor("John Doe", "COM1:"));
  }

  // The program with these words after its name, the pty its controlling terminal and standard
  // error: its standard input/output too when the caller is on the pty (Line::Pty), else
  // /dev/null with the caller on a socketpair placed on `descriptors` (none: no line from here).
  void start(const std::vector<std::string>& words, DoorSpec::Line line,
             std::vector<int> descriptors = {}, DoorSpec::Env env = {}) {
    env.push_back({"QZLOTTO_CLOCK", "2026-12-20 12:00:00"});
    env.push_back({"QZLOTTO_SEED", "7"});
    door.reset();
    door = std::make_unique<DoorSession>(DoorSpec{.dir = dir.path(),
                                                  .args = words,
                                                  .env = env,
                                                  .line = line,
                                                  .socketOn = std::move(descriptors),
                                                  .stdioOnNull = line != DoorSpec::Line::Pty});
  }
  void startOnSocket(const std::vector<std::string>& words, std::vector<int> descriptors) {
    start(words, DoorSpec::Line::Socket, std::move(descriptors));
  }
  // Standard input and output on /dev/null: the pty is only the sysop's console.
  void startAwayFromThePty(const std::vector<std::string>& words, DoorSpec::Env env = {}) {
    start(words, DoorSpec::Line::None, {}, std::move(env));
  }

  ::testing::AssertionResult until(const std::string& marker) {
    return door->caller().until(marker);
  }
  void send(const std::string& keys) { ASSERT_TRUE(door->caller().send(keys)); }

  // The opening screen, the menu, Q and Y: the whole visit of a caller who only looks.
  void visitAndQuit() {
    lookAndQuit();
    ASSERT_TRUE(until("Thank you for using"));
  }
  // The same up to the Y, after which the door takes its seconds to say goodbye: visits side by
  // side take them at once.
  void lookAndQuit() {
    ASSERT_TRUE(until("Press"));
    send("\r");
    ASSERT_TRUE(until("\x1b[12;37f"));
    ASSERT_TRUE(until("\x1b[0m"));
    send("q");
    ASSERT_TRUE(until("Are you sure you want to quit?"));
    send("Y");
  }

  // The exit status (-1 after a signal), once the program has ended.
  int exitStatus() { return door->exitStatus(15000); }

  // What the program wrote on standard error: the lines of the pty from "qzlotto: ".
  std::vector<std::string> errorLines() const {
    std::vector<std::string> lines;
    const std::string& out =
        door->hasConsole() ? door->console().received() : door->caller().received();
    for (std::size_t at = out.find("qzlotto: "); at != std::string::npos;
         at = out.find("qzlotto: ", at + 1)) {
      lines.push_back(out.substr(at, out.find_first_of("\r\n", at) - at));
    }
    return lines;
  }

  bool played(const std::string& name) const {
    return dir.read("lptoday.dat").find("\r\n" + name + "\r\n") != std::string::npos;
  }
  const std::string& received() const { return door->caller().received(); }

  TempDir dir;
  std::unique_ptr<DoorSession> door;
};

class Hosts : public ::testing::Test {
 protected:
  Game game;
  TempDir& dir = game.dir;
};

// A host that spawns doors on a pty writes COM1: whatever the line: FD says the caller is there.
TEST_F(Hosts, PtySpawnWithCom1InDoorSysAndFd) {
  game.start({"qzlotto.cfg", "FD"}, DoorSpec::Line::Pty);
  game.visitAndQuit();
  EXPECT_EQ(game.exitStatus(), 0);
  EXPECT_TRUE(game.played("JOHN DOE"));
  const auto lines = platform::splitTextLines(dir.read("DOOR.SYS"));
  ASSERT_GE(lines.size(), 19u);
  EXPECT_EQ(lines[0], "COM1:");
  EXPECT_EQ(lines[18], "60");
  EXPECT_TRUE(game.errorLines().empty());
}

// DOOR32.SYS names the line itself: an inherited socket, or standard input/output by handle 0 or
// -1 or by FD. It is never written back.
TEST_F(Hosts, Door32SysLines) {
  struct Case {
    const char* name;
    int commType;
    int handle;
    std::vector<int> callerOn;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"telnet on inherited socket 5", 2, 5, {5}, {"qzlotto.cfg"}},
      {"telnet, handle 0", 2, 0, {0, 1}, {"qzlotto.cfg"}},
      {"telnet, handle -1", 2, -1, {0, 1}, {"qzlotto.cfg"}},
      {"serial handle 6, open", 1, 6, {6}, {"qzlotto.cfg"}},
      {"FD over a socket handle", 2, 9, {0, 1}, {"qzlotto.cfg", "FD"}},
  };
  // The visits side by side, each in a game folder of its own.
  std::vector<std::unique_ptr<Game>> games;
  for (const auto& c : cases) {
    auto& g = *games.emplace_back(std::make_unique<Game>());
    g.dir.write("qzlotto.cfg", "door32.sys\r\nTest BBS\r\nJane\r\nSysop\r\n");
    g.dir.write("door32.sys", door32Sys(c.commType, c.handle, ""));
    g.startOnSocket(c.words, c.callerOn);
  }
  for (std::size_t i = 0; i < games.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    games[i]->lookAndQuit();
  }
  for (std::size_t i = 0; i < games.size(); ++i) {
    const Case& c = cases[i];
    Game& g = *games[i];
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(g.until("Thank you for using"));
    EXPECT_EQ(g.exitStatus(), 0);
    // No real name: the handle plays.
    EXPECT_TRUE(g.played("JOHNNY"));
    EXPECT_EQ(g.dir.read("door32.sys"), door32Sys(c.commType, c.handle, ""));
    EXPECT_TRUE(g.errorLines().empty());
  }
}

// Hosts that write "local" into the drop file for a door on standard input/output or a
// connection back: a Standard I/O DOOR32.SYS of comm type 0 and handle -1, comm type 0 with the
// socket's handle, DOOR.SYS line 1 COM1 without its colon. The line the command line names wins:
// the caller gets the visit, and the drop file goes back as it came (DOOR.SYS) or untouched.
TEST_F(Hosts, LineOnTheCommandLineWinsOverADropFileThatSaysLocal) {
  struct Case {
    const char* name;
    std::string dropFile;
    std::string contents;
    bool connect;
  };
  const Case cases[] = {
      {"DOOR32.SYS 0, -1 with FD", "door32.sys", door32Sys(0, -1), false},
      {"DOOR32.SYS 0 and the socket's handle with FD", "door32.sys", door32Sys(0, 7), false},
      {"DOOR32.SYS 0 and the socket's handle with CONNECT=", "door32.sys", door32Sys(0, 7), true},
      {"DOOR.SYS COM1 with FD", "DOOR.SYS", doorSysFor("John Doe", "COM1"), false},
  };
  struct Visit {
    const Case& c;
    std::unique_ptr<Listener> host;
    std::unique_ptr<Game> game;
  };
  std::vector<Visit> visits;
  for (const auto& c : cases) {
    Visit& v = visits.emplace_back(Visit{c, nullptr, std::make_unique<Game>()});
    Game& g = *v.game;
    g.dir.write("qzlotto.cfg", c.dropFile + "\r\nTest BBS\r\nJane\r\nSysop\r\n");
    g.dir.write(c.dropFile, c.contents);
    if (c.connect) {
      v.host = std::make_unique<Listener>(AF_INET);
      ASSERT_GE(v.host->fd, 0);
      g.startAwayFromThePty({"qzlotto.cfg", "CONNECT=" + std::to_string(v.host->port)});
      const int caller = v.host->accept();
      ASSERT_GE(caller, 0);
      g.door->callerOn(caller);
    } else {
      g.startOnSocket({"qzlotto.cfg", "FD"}, {0, 1});
    }
  }
  for (Visit& v : visits) {
    SCOPED_TRACE(v.c.name);
    v.game->lookAndQuit();
  }
  for (Visit& v : visits) {
    SCOPED_TRACE(v.c.name);
    Game& g = *v.game;
    ASSERT_TRUE(g.until("Thank you for using"));
    EXPECT_EQ(g.exitStatus(), 0);
    EXPECT_TRUE(g.played("JOHN DOE"));
    const auto lines = platform::splitTextLines(g.dir.read(v.c.dropFile));
    EXPECT_EQ(lines.at(0), platform::splitTextLines(v.c.contents).at(0));
    EXPECT_TRUE(g.errorLines().empty());
  }
}

// A local visit as the first process of a new terminal (a terminal window's command, ssh, a
// tmux window): the door leads the terminal's session, and the terminal is still its console,
// whether LOCAL says the visit is local or a drop file does.
TEST_F(Hosts, LocalVisitLeadingItsTerminalsSession) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    std::string logOn;  // the local player's name, when asked
    std::string played;
    std::string goodbye;
  };
  const Case cases[] = {
      {"LOCAL", {"LOCAL"}, "Sam Local\r", "SAM LOCAL", "Returning you to DOS"},
      {"DOOR32.SYS comm type 0", {"qzlotto.cfg"}, "", "JOHN DOE", "Thank you for using"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Game g;
    g.dir.write("qzlotto.cfg", "door32.sys\r\nTest BBS\r\nJane\r\nSysop\r\n");
    g.dir.write("door32.sys", door32Sys(0, -1));
    DoorSession door(
        DoorSpec{.dir = g.dir.path(),
                 .args = c.words,
                 .env = {{"QZLOTTO_CLOCK", "2026-12-20 12:00:00"}, {"QZLOTTO_SEED", "7"}},
                 .line = DoorSpec::Line::None});
    SessionEnd& console = door.console();
    if (!c.logOn.empty()) {
      ASSERT_TRUE(console.until("Logon Name (Real Name): "));
      ASSERT_TRUE(console.send(c.logOn));
    }
    ASSERT_TRUE(console.until("Press"));
    console.send("\r");
    ASSERT_TRUE(console.until("\x1b[12;37f"));
    console.settle();
    console.send("q");
    ASSERT_TRUE(console.until("Are you sure you want to quit?"));
    console.send("Y");
    ASSERT_TRUE(console.until(c.goodbye));
    EXPECT_EQ(exitCode(door.wait()), 0);
    EXPECT_TRUE(g.played(c.played));
    EXPECT_TRUE(sameSettings(console.settings(), console.settingsBefore()));
  }
}

// The host passes the configuration path as one argument, blanks and all.
TEST_F(Hosts, ConfigurationPathWithABlank) {
  std::filesystem::create_directory(dir.file("my doors"));
  dir.write("my doors/qz lotto.cfg", dir.read("qzlotto.cfg"));
  game.startOnSocket({dir.file("my doors/qz lotto.cfg"), "FD"}, {0, 1});
  game.visitAndQuit();
  EXPECT_EQ(game.exitStatus(), 0);
  EXPECT_TRUE(game.played("JOHN DOE"));
  EXPECT_TRUE(game.errorLines().empty());
}

// CONNECT=: the door connects to the host's loopback port and the caller is on that connection.
TEST_F(Hosts, ConnectBackToTheHostsPort) {
  struct Case {
    int family;
    std::string (*address)(int port);
  };
  const Case cases[] = {
      {AF_INET, [](int port) { return std::to_string(port); }},
      {AF_INET, [](int port) { return "127.0.0.1:" + std::to_string(port); }},
      {AF_INET6, [](int port) { return "[::1]:" + std::to_string(port); }},
      {AF_INET6, [](int port) { return std::to_string(port); }},
  };
  // The visits side by side, each in a game folder of its own.
  struct Visit {
    std::string word;
    std::unique_ptr<Listener> host;
    std::unique_ptr<Game> game;
  };
  std::vector<Visit> visits;
  for (const auto& c : cases) {
    auto host = std::make_unique<Listener>(c.family);
    if (host->fd < 0 && c.family == AF_INET6) continue;  // a machine without IPv6 loopback
    ASSERT_GE(host->fd, 0);
    Visit& v = visits.emplace_back(
        Visit{"CONNECT=" + c.address(host->port), std::move(host), std::make_unique<Game>()});
    v.game->startAwayFromThePty({"qzlotto.cfg", v.word});
  }
  for (Visit& v : visits) {
    SCOPED_TRACE(v.word);
    const int caller = v.host->accept();
    ASSERT_GE(caller, 0);
    v.game->door->callerOn(caller);
  }
  for (Visit& v : visits) {
    SCOPED_TRACE(v.word);
    v.game->lookAndQuit();
  }
  for (Visit& v : visits) {
    SCOPED_TRACE(v.word);
    Game& g = *v.game;
    ASSERT_TRUE(g.until("Thank you for using"));
    EXPECT_EQ(g.exitStatus(), 0);
    EXPECT_TRUE(g.played("JOHN DOE"));
    EXPECT_EQ(platform::splitTextLines(g.dir.read("DOOR.SYS")).at(0), "COM1:");
    EXPECT_TRUE(g.errorLines().empty());
  }
}

// A start-up that cannot go on says why in one line on standard error, besides what the console
// shows; a caller's line that cannot be opened is a lost carrier.
TEST_F(Hosts, EveryStartUpFailureNamesTheFileOrDeviceOnStandardError) {
  int closedPort = 0;
  {
    Listener gone(AF_INET);
    closedPort = gone.port;
  }
  struct Case {
    std::string name;
    std::vector<std::string> words;
    std::function<void(TempDir&)> spoil;
    DoorSpec::Env env;
    std::string line;
    int status;
    std::string console;
  };
  const std::string refused = "CONNECT=127.0.0.1:" + std::to_string(closedPort);
  const Case cases[] = {
      {"missing drop file",
       {"qzlotto.cfg", "FD"},
       [](TempDir& d) { std::filesystem::remove(d.file("DOOR.SYS")); },
       {},
       "qzlotto: drop file door.sys: not found",
       1,
       "Error reading System File!!"},
      {"missing configuration file",
       {"nothere.cfg", "FD"},
       {},
       {},
       "qzlotto: door configuration file nothere.cfg: File not found",
       1,
       "Aborting"},
      {"configuration file one line short",
       {"qzlotto.cfg", "FD"},
       [](TempDir& d) { d.write("qzlotto.cfg", "door.sys\r\nTest BBS\r\nJane\r\n"); },
       {},
       "qzlotto: door configuration file qzlotto.cfg: Input Past End (it needs four lines)",
       1,
       "Aborting"},
      {"no configuration file named",
       {},
       {},
       {},
       "qzlotto: command line: no door configuration file named",
       1,
       "No Configuration file has been specified!"},
      {"drop file of no known name",
       {"qzlotto.cfg", "FD"},
       [](TempDir& d) { d.write("qzlotto.cfg", "door.txt\r\nTest BBS\r\nJane\r\nSysop\r\n"); },
       {},
       "qzlotto: drop file door.txt: not one of USERS.SYS, PCBOARD.SYS, DOOR.SYS, DOOR32.SYS, "
       "CALLINFO.BBS, USERINFO.DAT, DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, GTUSER.BBS, TRIBBS.SYS",
       1,
       "Configuration error!"},
      {"COM1: without FD and no such device",
       {"qzlotto.cfg"},
       {},
       {{"COM1", "/nonexistent/ttyS0"}},
       "qzlotto: serial port COM1 (/nonexistent/ttyS0): No such file or directory",
       0,
       "Carrier lost ..."},
      {"COM0:SOCKET<n> not open",
       {"qzlotto.cfg"},
       [](TempDir& d) { d.write("DOOR.SYS", doorSysFor("John Doe", "COM0:SOCKET9")); },
       {},
       "qzlotto: socket descriptor 9: not open",
       0,
       "Carrier lost ..."},
      {"COM0:SOCKET<n> not a socket",
       {"qzlotto.cfg"},
       [](TempDir& d) { d.write("DOOR.SYS", doorSysFor("John Doe", "COM0:SOCKET2")); },
       {},
       "qzlotto: socket descriptor 2: not a socket",
       0,
       "Carrier lost ..."},
      {"DOOR32.SYS socket not open",
       {"qzlotto.cfg"},
       [](TempDir& d) {
         d.write("qzlotto.cfg", "door32.sys\r\nTest BBS\r\nJane\r\nSysop\r\n");
         d.write("door32.sys", door32Sys(2, 9));
       },
       {},
       "qzlotto: socket descriptor 9: not open",
       0,
       "Carrier lost ..."},
      {"CONNECT= refused",
       {"qzlotto.cfg", refused},
       {},
       {},
       "qzlotto: " + refused + ": Connection refused",
       0,
       "Carrier lost ..."},
      {"CONNECT= without a port",
       {"qzlotto.cfg", "CONNECT=localhost"},
       {},
       {},
       "qzlotto: CONNECT=localhost: no port number from 1 to 65535",
       0,
       "Carrier lost ..."},
  };
  // The start-ups side by side, each in a game folder of its own.
  std::vector<std::unique_ptr<Game>> games;
  for (const auto& c : cases) {
    auto& g = *games.emplace_back(std::make_unique<Game>());
    if (c.spoil) c.spoil(g.dir);
    g.startAwayFromThePty(c.words, c.env);
  }
  for (std::size_t i = 0; i < games.size(); ++i) {
    const Case& c = cases[i];
    Game& g = *games[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(g.exitStatus(), c.status);
    EXPECT_EQ(g.errorLines(), std::vector<std::string>{c.line});
    EXPECT_NE(g.door->console().received().find(c.console), std::string::npos);
  }
}

// A failure at the end of a visit (the drop folder gone before the write-back) is said on
// standard error, where the host logs, as well as in PORTCO.ERR.
TEST_F(Hosts, FailureAtTheEndOfAVisitIsSaidOnStandardError) {
  std::filesystem::create_directory(dir.file("node1"));
  dir.write("node1/DOOR.SYS", dir.read("DOOR.SYS"));
  dir.write("qzlotto.cfg", "node1/DOOR.SYS\r\nTest BBS\r\nJane\r\nSysop\r\n");
  game.startOnSocket({"qzlotto.cfg", "FD"}, {0, 1});
  ASSERT_TRUE(game.until("Press"));
  std::filesystem::remove_all(dir.file("node1"));
  game.send("\r");
  ASSERT_TRUE(game.until("\x1b[12;37f"));
  ASSERT_TRUE(game.until("\x1b[0m"));
  game.send("q");
  ASSERT_TRUE(game.until("Are you sure you want to quit?"));
  game.send("Y");
  EXPECT_EQ(game.exitStatus(), 1);
  const auto lines = game.errorLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("qzlotto: drop file node1/DOOR.SYS: ", 0), 0u) << lines[0];
  EXPECT_NE(dir.read("PORTCO.ERR").find("Portico: ERROR # "), std::string::npos);
}

// Under a host whose standard error is the caller's line (a pty host's pty, the host's socket
// on all three descriptors), the start-up failure goes to the error log, never to the caller.
TEST_F(Hosts, StartUpFailureOnTheCallersLineGoesToTheErrorLog) {
  struct Case {
    const char* name;
    DoorSpec::Line line;
    bool terminal;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"pty host with FD", DoorSpec::Line::Pty, true, {"qzlotto.cfg", "FD"}},
      {"pty host, the door its session's leader", DoorSpec::Line::Pty, true, {"qzlotto.cfg"}},
      {"socket on 0, 1 and 2", DoorSpec::Line::Socket, false, {"qzlotto.cfg", "FD"}},
  };
  // The start-ups side by side, each in a game folder of its own.
  std::vector<std::unique_ptr<Game>> games;
  for (const auto& c : cases) {
    Game& g = *games.emplace_back(std::make_unique<Game>());
    std::filesystem::remove(g.dir.file("DOOR.SYS"));
    g.door =
        std::make_unique<DoorSession>(DoorSpec{.dir = g.dir.path(),
                                               .args = c.words,
                                               .env = {{"QZLOTTO_CLOCK", "2026-12-20 12:00:00"}},
                                               .line = c.line,
                                               .socketOn = {0, 1, 2},
                                               .terminal = c.terminal});
  }
  for (std::size_t i = 0; i < games.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    Game& g = *games[i];
    EXPECT_EQ(g.exitStatus(), 1);
    EXPECT_EQ(g.received().find("qzlotto"), std::string::npos) << g.received();
    EXPECT_NE(g.dir.read("PORTCO.ERR").find("qzlotto: drop file door.sys: not found\r\n"),
              std::string::npos)
        << g.dir.read("PORTCO.ERR");
  }
}

// lptoday.dat is compared line by line: a name with a comma plays once a day, and a caller named
// by its first part alone is somebody else.
TEST_F(Hosts, NameWithACommaPlaysOnceADay) {
  dir.write("DOOR.SYS", doorSysFor("Doe, John", "COM1:"));
  game.startOnSocket({"qzlotto.cfg", "FD"}, {0, 1});
  game.visitAndQuit();
  EXPECT_EQ(game.exitStatus(), 0);
  EXPECT_EQ(dir.read("lptoday.dat"), "JOHN NOBODY\r\nDOE, JOHN\r\n");
  const std::string log = dir.read("lotto.log");

  // The same caller again: the notice, and nothing written.
  game.startOnSocket({"qzlotto.cfg", "FD"}, {0, 1});
  ASSERT_TRUE(game.until("Press"));
  game.send("\r");
  EXPECT_EQ(game.exitStatus(), 0);
  EXPECT_EQ(dir.read("lotto.log"), log);
  EXPECT_EQ(dir.read("lptoday.dat"), "JOHN NOBODY\r\nDOE, JOHN\r\n");

  dir.write("DOOR.SYS", doorSysFor("Doe", "COM1:"));
  game.startOnSocket({"qzlotto.cfg", "FD"}, {0, 1});
  game.visitAndQuit();
  EXPECT_EQ(game.exitStatus(), 0);
  EXPECT_EQ(dir.read("lptoday.dat"), "JOHN NOBODY\r\nDOE, JOHN\r\nDOE\r\n");
}

// UTF8 on the command line, or as the configuration's fifth line: the caller's UTF-8 terminal
// shows what a CP437 terminal shows without it.
TEST_F(Hosts, Utf8CallerSeesTheSameScreens) {
  // The screen at a moment of the visit, on a terminal of the charset.
  auto screenAt = [](const std::string& received, const std::string& marker,
                     VtermScreen::Charset charset) {
    VtermScreen screen(charset, 24, 80);
    screen.feed(received.substr(0, received.find(marker) + marker.size()));
    std::vector<std::string> rows;
    for (int row = 1; row <= 23; ++row) rows.push_back(screen.text(row));
    return rows;
  };
  struct Case {
    std::vector<std::string> words;
    std::string fifthLine;
  };
  const Case cases[] = {{{"qzlotto.cfg", "FD", "UTF8"}, ""}, {{"qzlotto.cfg", "FD"}, "UTF8\r\n"}};
  // The visits side by side, each in a game folder of its own: the CP437 one first.
  game.startOnSocket({"qzlotto.cfg", "FD"}, {0, 1});
  std::vector<std::unique_ptr<Game>> games;
  for (const auto& c : cases) {
    auto& g = *games.emplace_back(std::make_unique<Game>());
    g.dir.write("qzlotto.cfg", "door.sys\r\nTest BBS\r\nJane\r\nSysop\r\n" + c.fifthLine);
    g.startOnSocket(c.words, {0, 1});
  }
  game.lookAndQuit();
  for (std::size_t i = 0; i < games.size(); ++i) {
    SCOPED_TRACE(cases[i].words.back() + " " + cases[i].fifthLine);
    games[i]->lookAndQuit();
  }
  ASSERT_TRUE(game.until("Thank you for using"));
  EXPECT_EQ(game.exitStatus(), 0);
  const std::string cp437 = game.received();
  const auto opening = screenAt(cp437, "Press", VtermScreen::Charset::Cp437);
  const auto quit = screenAt(cp437, "Thank you for using", VtermScreen::Charset::Cp437);
  ASSERT_NE(opening[10].find("\u2554"), std::string::npos);  // the box of the opening screen

  for (std::size_t i = 0; i < games.size(); ++i) {
    const Case& c = cases[i];
    Game& g = *games[i];
    SCOPED_TRACE(c.words.back() + " " + c.fifthLine);
    ASSERT_TRUE(g.until("Thank you for using"));
    EXPECT_EQ(g.exitStatus(), 0);
    const std::string& received = g.received();
    EXPECT_NE(received, cp437);
    EXPECT_EQ(received.find('\xc9'), std::string::npos);  // no CP437 box corner went out
    EXPECT_EQ(screenAt(received, "Press", VtermScreen::Charset::Utf8), opening);
    EXPECT_EQ(screenAt(received, "Thank you for using", VtermScreen::Charset::Utf8), quit);
  }
}

}  // namespace
}  // namespace qz::test
