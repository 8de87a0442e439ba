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
#include "support/game_dir.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"
#include "support/vterm_screen_pty.h"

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

class Hosts : public ::testing::Test {
 protected:
  void SetUp() override { freshGame(); }

  // The game directory as a new caller finds it, with a DOOR.SYS naming COM1:.
  void freshGame() {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      std::filesystem::remove_all(entry.path());
    }
    writeGameDirectory(dir);
    dir.write("DOOR.SYS", doorSysFor("John Doe", "COM1:"));
    received.clear();
    seen = 0;
  }
  void TearDown() override {
    if (caller >= 0) ::close(caller);
  }

  // The program with these words after its name, the pty as its controlling terminal and
  // standard error; `setUp` runs in the child just before it (placing the caller's line).
  void start(const std::vector<std::string>& words, std::function<void()> setUp = {},
             PtyChild::Env env = {}) {
    env.push_back({"QZLOTTO_CLOCK", "2026-12-20 12:00:00"});
    env.push_back({"QZLOTTO_SEED", "7"});
    const std::string path = dir.path();
    door = std::make_unique<PtyChild>(
        [path, words, setUp] {
          if (setUp) setUp();
          if (::chdir(path.c_str()) != 0) return 98;
          std::vector<char*> argv{const_cast<char*>("qzlotto")};
          for (const auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
          argv.push_back(nullptr);
          ::execv(QZ_BINARY, argv.data());
          return 97;
        },
        env);
  }

  // The caller on a socketpair placed on `descriptors` in the child (none: the pty is the
  // caller); the pty stays the sysop's console unless the caller is on it.
  void startOnSocket(const std::vector<std::string>& words, std::vector<int> descriptors,
                     PtyChild::Env env = {}) {
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    const int doorEnd = sv[1];
    const int ourEnd = sv[0];
    start(
        words,
        [doorEnd, ourEnd, descriptors] {
          ::close(ourEnd);
          placeAwayFromThePty();
          for (int fd : descriptors) ::dup2(doorEnd, fd);
          if (std::find(descriptors.begin(), descriptors.end(), doorEnd) == descriptors.end()) {
            ::close(doorEnd);
          }
        },
        env);
    ::close(doorEnd);
    if (caller >= 0) ::close(caller);
    caller = ourEnd;
  }

  // Standard input and output on /dev/null: the pty is only the sysop's console.
  static void placeAwayFromThePty() {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    if (null > 2) ::close(null);
  }

  // Reads what the caller is sent until `marker` has arrived after what was found before;
  // false after 10 s without it. The console is kept drained.
  bool until(const std::string& marker) {
    if (caller < 0) return door->waitForOutput(marker);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      if (const std::size_t at = received.find(marker, seen); at != std::string::npos) {
        seen = at + marker.size();
        return true;
      }
      door->waitForOutput("\x01\x02", 5);
      pollfd p{caller, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) {
        char buf[4096];
        const ssize_t n = ::read(caller, buf, sizeof buf);
        if (n <= 0) return false;
        received.append(buf, static_cast<std::size_t>(n));
      }
    }
    return false;
  }
  void send(const std::string& keys) {
    if (caller < 0) {
      door->type(keys);
    } else {
      ASSERT_EQ(::write(caller, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
  }

  // The opening screen, the menu, Q and Y: the whole visit of a caller who only looks.
  void visitAndQuit() {
    ASSERT_TRUE(until("Press"));
    send("\r");
    ASSERT_TRUE(until("\x1b[12;37f"));
    ASSERT_TRUE(until("\x1b[0m"));
    send("q");
    ASSERT_TRUE(until("Are you sure you want to quit?"));
    send("Y");
    ASSERT_TRUE(until("Thank you for using"));
  }

  // The exit status (-1 after a signal), once the program has ended.
  int exitStatus() {
    if (caller >= 0) until("\x01never");
    const int status = door->wait(15000);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // What the program wrote on standard error: the lines of the console's pty from "qzlotto: ".
  std::vector<std::string> errorLines() const {
    std::vector<std::string> lines;
    const std::string& out = door->output();
    for (std::size_t at = out.find("qzlotto: "); at != std::string::npos;
         at = out.find("qzlotto: ", at + 1)) {
      lines.push_back(out.substr(at, out.find_first_of("\r\n", at) - at));
    }
    return lines;
  }

  bool played(const std::string& name) const {
    return dir.read("lptoday.dat").find("\r\n" + name + "\r\n") != std::string::npos;
  }

  TempDir dir;
  std::unique_ptr<PtyChild> door;
  int caller = -1;
  std::string received;
  std::size_t seen = 0;
};

// A host that spawns doors on a pty writes COM1: whatever the line: FD says the caller is there.
TEST_F(Hosts, PtySpawnWithCom1InDoorSysAndFd) {
  start({"qzlotto.cfg", "FD"});
  visitAndQuit();
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_TRUE(played("JOHN DOE"));
  const auto lines = platform::splitTextLines(dir.read("DOOR.SYS"));
  ASSERT_GE(lines.size(), 19u);
  EXPECT_EQ(lines[0], "COM1:");
  EXPECT_EQ(lines[18], "60");
  EXPECT_TRUE(errorLines().empty());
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshGame();
    dir.write("qzlotto.cfg", "door32.sys\r\nTest BBS\r\nJane\r\nSysop\r\n");
    const std::string drop = door32Sys(c.commType, c.handle, "");
    dir.write("door32.sys", drop);
    startOnSocket(c.words, c.callerOn);
    visitAndQuit();
    EXPECT_EQ(exitStatus(), 0);
    // No real name: the handle plays.
    EXPECT_TRUE(played("JOHNNY"));
    EXPECT_EQ(dir.read("door32.sys"), drop);
    EXPECT_TRUE(errorLines().empty());
    ::close(caller);
    caller = -1;
  }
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
  for (const auto& c : cases) {
    Listener host(c.family);
    if (host.fd < 0 && c.family == AF_INET6) continue;  // a machine without IPv6 loopback
    ASSERT_GE(host.fd, 0);
    const std::string word = "CONNECT=" + c.address(host.port);
    SCOPED_TRACE(word);
    freshGame();
    start({"qzlotto.cfg", word}, placeAwayFromThePty);
    caller = host.accept();
    ASSERT_GE(caller, 0);
    visitAndQuit();
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_TRUE(played("JOHN DOE"));
    EXPECT_EQ(platform::splitTextLines(dir.read("DOOR.SYS")).at(0), "COM1:");
    EXPECT_TRUE(errorLines().empty());
    ::close(caller);
    caller = -1;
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
    PtyChild::Env env;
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshGame();
    if (c.spoil) c.spoil(dir);
    start(c.words, placeAwayFromThePty, c.env);
    EXPECT_EQ(exitStatus(), c.status);
    EXPECT_EQ(errorLines(), std::vector<std::string>{c.line});
    EXPECT_NE(door->output().find(c.console), std::string::npos);
  }
}

// lptoday.dat is compared line by line: a name with a comma plays once a day, and a caller named
// by its first part alone is somebody else.
TEST_F(Hosts, NameWithACommaPlaysOnceADay) {
  dir.write("DOOR.SYS", doorSysFor("Doe, John", "COM1:"));
  startOnSocket({"qzlotto.cfg", "FD"}, {0, 1});
  visitAndQuit();
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_EQ(dir.read("lptoday.dat"), "JOHN NOBODY\r\nDOE, JOHN\r\n");
  const std::string log = dir.read("lotto.log");

  // The same caller again: the notice, and nothing written.
  received.clear();
  seen = 0;
  startOnSocket({"qzlotto.cfg", "FD"}, {0, 1});
  ASSERT_TRUE(until("Press"));
  send("\r");
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_EQ(dir.read("lotto.log"), log);
  EXPECT_EQ(dir.read("lptoday.dat"), "JOHN NOBODY\r\nDOE, JOHN\r\n");

  received.clear();
  seen = 0;
  dir.write("DOOR.SYS", doorSysFor("Doe", "COM1:"));
  startOnSocket({"qzlotto.cfg", "FD"}, {0, 1});
  visitAndQuit();
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_EQ(dir.read("lptoday.dat"), "JOHN NOBODY\r\nDOE, JOHN\r\nDOE\r\n");
}

// UTF8 on the command line, or as the configuration's fifth line: the caller's UTF-8 terminal
// shows what a CP437 terminal shows without it.
TEST_F(Hosts, Utf8CallerSeesTheSameScreens) {
  // The screen at a moment of the visit, on a terminal of the charset.
  auto screenAt = [this](const std::string& marker, VtermScreen::Charset charset) {
    VtermScreen screen(charset, 24, 80);
    screen.feed(received.substr(0, received.find(marker) + marker.size()));
    std::vector<std::string> rows;
    for (int row = 1; row <= 23; ++row) rows.push_back(screen.text(row));
    return rows;
  };
  startOnSocket({"qzlotto.cfg", "FD"}, {0, 1});
  visitAndQuit();
  EXPECT_EQ(exitStatus(), 0);
  const auto opening = screenAt("Press", VtermScreen::Charset::Cp437);
  const auto quit = screenAt("Thank you for using", VtermScreen::Charset::Cp437);
  ASSERT_NE(opening[10].find("\u2554"), std::string::npos);  // the box of the opening screen
  const std::string cp437 = received;

  struct Case {
    std::vector<std::string> words;
    std::string fifthLine;
  };
  const Case cases[] = {{{"qzlotto.cfg", "FD", "UTF8"}, ""}, {{"qzlotto.cfg", "FD"}, "UTF8\r\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.back() + " " + c.fifthLine);
    freshGame();
    dir.write("qzlotto.cfg", "door.sys\r\nTest BBS\r\nJane\r\nSysop\r\n" + c.fifthLine);
    startOnSocket(c.words, {0, 1});
    visitAndQuit();
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_NE(received, cp437);
    EXPECT_EQ(received.find('\xc9'), std::string::npos);  // no CP437 box corner went out
    EXPECT_EQ(screenAt("Press", VtermScreen::Charset::Utf8), opening);
    EXPECT_EQ(screenAt("Thank you for using", VtermScreen::Charset::Utf8), quit);
  }
}

}  // namespace
}  // namespace qz::test
