// The framework in a real process (the small test door): the caller on each kind of line Linux
// hosts hand a door, carrier loss by hang-up and by SIGHUP, and the terminals given back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "storage/files.h"
#include "support/door_session.h"
#include "support/temp_dir.h"

namespace qz::test {
namespace {

using Clock = std::chrono::steady_clock;

std::string doorFixture(const std::string& name) {
  return readBytes(std::string(QZ_FIXTURES) + "/door/" + name);
}

std::vector<std::string> doorSysLines(const std::string& bytes) {
  return platform::splitTextLines(bytes);
}

// The fixture DOOR.SYS with its port line.
std::string doorSysNaming(const std::string& line1) {
  std::vector<std::string> lines = doorSysLines(doorFixture("door.sys"));
  lines[0] = line1;
  return platform::crlfLines(lines);
}

// The words of a command line.
std::vector<std::string> words(const std::string& args) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < args.size();) {
    const std::size_t blank = args.find(' ', at);
    out.push_back(args.substr(at, blank == std::string::npos ? blank : blank - at));
    at = blank == std::string::npos ? args.size() : blank + 1;
  }
  return out;
}

// A game directory: qzlotto.cfg naming door.sys.
class DoorLines : public ::testing::Test {
 protected:
  void writeGame(const std::string& line1) {
    dir.write("qzlotto.cfg", "door.sys\r\nTest BBS\r\nSam\r\nSysop\r\n");
    dir.write("door.sys", doorSysNaming(line1));
  }
  // The door wrote DOOR.SYS back: the date of line 17 is written in its dashed form.
  void expectWrittenBack(const std::string& line1) {
    const std::vector<std::string> lines = doorSysLines(dir.read("door.sys"));
    ASSERT_GE(lines.size(), 19u);
    EXPECT_EQ(lines[0], line1);
    EXPECT_EQ(lines[16], "12-18-26");
  }
  void expectNotWrittenBack(const std::string& line1) {
    EXPECT_EQ(dir.read("door.sys"), doorSysNaming(line1));
  }

  // The test door as a host starts it, its clock at noon.
  DoorSpec testDoor(const std::string& args, DoorSpec::Env env = {}) const {
    env.push_back({"QZLOTTO_CLOCK", "2026-12-20 12:00:00"});
    return DoorSpec{.dir = dir.path(),
                    .args = words(args),
                    .env = std::move(env),
                    .program = QZ_TOOL_door_echo,
                    .name = "door_echo",
                    .callerRows = 25};
  }
  // The test door with the caller's end of a socketpair as standard input/output and a pty as
  // the sysop's console.
  std::unique_ptr<DoorSession> startOnSocket(const std::string& args, DoorSpec::Env env = {}) {
    return std::make_unique<DoorSession>(testDoor(args, std::move(env)));
  }

  // A conversation: the opening screen, one line said back, Q and the goodbye.
  void talk(DoorSession& door) {
    SessionEnd& caller = door.caller();
    ASSERT_TRUE(caller.untilShown("Say:"));
    EXPECT_TRUE(caller.shows("Test door ready"));
    caller.send("hello\r");
    ASSERT_TRUE(caller.untilShown("You said: hello"));
    caller.send("q\r");
    ASSERT_TRUE(caller.untilShown("Thank you for using Q&Z Lotto!"));
    const int status = door.wait(20000);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  // The test door under a pty host: the pty is its standard input/output and controlling
  // terminal, and the caller's; the door leads the pty's session unless a shell is between.
  std::unique_ptr<DoorSession> startOnPty(bool throughAShell = false) {
    writeGame("COM0:STDIO");
    DoorSpec spec = testDoor("qzlotto.cfg");
    spec.line = DoorSpec::Line::Pty;
    spec.throughAShell = throughAShell;
    return std::make_unique<DoorSession>(std::move(spec));
  }

  // The same conversation as talk(), on the pty.
  void talkOnPty(DoorSession& door) {
    SessionEnd& pty = door.caller();
    ASSERT_TRUE(pty.until("Say: "));
    pty.send("hello\r");
    ASSERT_TRUE(pty.until("You said: hello"));
    pty.send("q\r");
    const int status = door.wait(20000);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(pty.received().find("Thank you for using"), std::string::npos);
    EXPECT_TRUE(sameSettings(pty.settings(), pty.settingsBefore()));
    expectWrittenBack("COM0:STDIO");
  }

  TempDir dir;
};

TEST_F(DoorLines, SocketAsStandardIoWithFd) {
  writeGame("COM1:");
  auto door = startOnSocket("qzlotto.cfg FD");
  talk(*door);
  expectWrittenBack("COM1:");
  // The sysop's console showed the visit and its status line, and got its settings back.
  EXPECT_NE(door->console().received().find("HOME=Help"), std::string::npos);
  EXPECT_TRUE(sameSettings(door->console().settings(), door->console().settingsBefore()));
  EXPECT_FALSE(door->caller().shows("HOME=Help"));
}

TEST_F(DoorLines, SocketAsStandardIoFromDoorSys) {
  writeGame("COM0:STDIO");
  auto door = startOnSocket("qzlotto.cfg");
  talk(*door);
  expectWrittenBack("COM0:STDIO");
}

TEST_F(DoorLines, InheritedSocketDescriptor) {
  writeGame("COM0:SOCKET5");
  DoorSpec spec = testDoor("qzlotto.cfg");
  spec.socketOn = {5};
  DoorSession door(std::move(spec));
  talk(door);
  expectWrittenBack("COM0:SOCKET5");
}

TEST_F(DoorLines, PtyHostTheControllingTerminalIsTheCaller) {
  auto door = startOnPty();
  talkOnPty(*door);
  // No sysop console on the caller's terminal: no status line, no text window.
  EXPECT_EQ(door->caller().received().find("HOME=Help"), std::string::npos);
  EXPECT_EQ(door->caller().received().find("\x1b[1;23r"), std::string::npos);
}

TEST_F(DoorLines, PtyHostThatDoesNotMakeTheDoorItsSessionLeader) {
  // A shell in between: only the drop file tells that the terminal is the caller's.
  auto door = startOnPty(true);
  talkOnPty(*door);
}

TEST_F(DoorLines, PtyStandingInForASerialDevice) {
  writeGame("COM1:");
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const std::string device = ::ptsname(master);
  auto door = startOnSocket("qzlotto.cfg", {{"COM1", device}});
  // The socket is not the caller here: the serial device is.
  door->callerOn(master, 25);
  talk(*door);
  ::close(slave);
  expectWrittenBack("COM1:");
}

// The caller goes away while the door waits at its prompt.
struct HangUp {
  const char* name;
  void (*act)(DoorSession& door);
};

TEST_F(DoorLines, CarrierLossEndsTheVisitWithTheDropFileWrittenBack) {
  const HangUp ways[] = {
      {"caller's end closed", [](DoorSession& door) { door.caller().hangUp(); }},
      // A node stopped, the BBS shut down: the host's SIGTERM, or SIGINT.
      {"SIGTERM", [](DoorSession& door) { door.signal(SIGTERM); }},
      {"SIGINT", [](DoorSession& door) { door.signal(SIGINT); }},
  };
  for (const auto& way : ways) {
    writeGame("COM0:STDIO");
    auto door = startOnSocket("qzlotto.cfg");
    ASSERT_TRUE(door->caller().untilShown("Say:")) << way.name;
    const auto start = Clock::now();
    way.act(*door);
    const int status = door->wait(5000);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    ASSERT_TRUE(WIFEXITED(status)) << way.name;
    EXPECT_EQ(WEXITSTATUS(status), 0) << way.name;
    EXPECT_LT(took.count(), 2000) << way.name;
    EXPECT_NE(door->console().received().find("Carrier lost ..."), std::string::npos) << way.name;
    EXPECT_TRUE(sameSettings(door->console().settings(), door->console().settingsBefore()))
        << way.name;
    expectWrittenBack("COM0:STDIO");
  }
}

TEST_F(DoorLines, PtyHostHangUpEndsTheVisit) {
  auto door = startOnPty();
  ASSERT_TRUE(door->caller().until("Say: "));
  const auto start = Clock::now();
  door->signal(SIGHUP);
  const int status = door->wait(5000);
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(),
            2000);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(sameSettings(door->caller().settings(), door->caller().settingsBefore()));
  expectWrittenBack("COM0:STDIO");
}

TEST_F(DoorLines, RunTimeErrorInTheDoorsOwnStep) {
  writeGame("COM0:STDIO");
  auto door = startOnSocket("qzlotto.cfg");
  ASSERT_TRUE(door->caller().untilShown("Say:"));
  door->caller().send("e\r");
  const int status = door->wait(20000);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // One line on standard error (here the console's pty), after the terminal was given back.
  EXPECT_NE(door->console().received().find("qzlotto: File not found: lstats.dat\r\n"),
            std::string::npos);
  EXPECT_TRUE(sameSettings(door->console().settings(), door->console().settingsBefore()));
  expectNotWrittenBack("COM0:STDIO");
}

TEST_F(DoorLines, MissingDropFileEndsInTheErrorHandlerWithTheTerminalBack) {
  writeGame("COM0:STDIO");
  std::filesystem::remove(dir.file("door.sys"));
  auto door = startOnSocket("qzlotto.cfg");
  const int status = door->wait(20000);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(door->console().received().find("Error reading System File!!"), std::string::npos);
  EXPECT_TRUE(sameSettings(door->console().settings(), door->console().settingsBefore()));
  EXPECT_NE(dir.read("PORTCO.ERR").find("Portico: ERROR #  53  in Line 30 "), std::string::npos);
}

TEST_F(DoorLines, SysopShellOnTheConsoleThenTheVisitGoesOn) {
  writeGame("COM0:STDIO");
  auto door = startOnSocket("qzlotto.cfg", {{"SHELL", "/bin/sh"}, {"PS1", "sysop> "}});
  SessionEnd& caller = door->caller();
  SessionEnd& console = door->console();
  ASSERT_TRUE(caller.untilShown("Say:"));
  console.send("\x1b[15~");  // F5
  ASSERT_TRUE(caller.untilShown("Sysop has exited to DOS ..."));
  ASSERT_TRUE(console.until("sysop> "));
  console.send("echo shell-$((6*7))\n");
  ASSERT_TRUE(console.until("shell-42"));  // cooked mode: the shell's own echo and output
  console.send("exit\n");
  ASSERT_TRUE(caller.untilShown("I'm back. Thanks for waiting!"));
  caller.send("\r");
  ASSERT_TRUE(caller.untilShown("Say:"));
  caller.send("q\r");
  const int status = door->wait(20000);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(sameSettings(console.settings(), console.settingsBefore()));
  expectWrittenBack("COM0:STDIO");
}

TEST_F(DoorLines, PtyHostSigtermEndsTheVisitAsAHangUp) {
  auto door = startOnPty();
  ASSERT_TRUE(door->caller().until("Say: "));
  door->signal(SIGTERM);
  const int status = door->wait(20000);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(sameSettings(door->caller().settings(), door->caller().settingsBefore()));
  expectWrittenBack("COM0:STDIO");
}

// The caller on a socket, the door's terminal the sysop's console: a SIGHUP there (the terminal
// closed, or one sent to the door) loses the console and the visit goes on. Without any terminal
// the SIGHUP can only be the host's, for its caller.
TEST_F(DoorLines, SighupIsTheCallersOnlyWhenTheDoorsTerminalIsTheCallers) {
  struct Way {
    const char* name;
    bool terminal;
    void (*act)(DoorSession& door);
    bool visitGoesOn;
  };
  const Way ways[] = {
      {"console's terminal closed", true,
       [](DoorSession& door) {
         door.console().hangUp();
         door.console().closeSlave();
       },
       true},
      {"SIGHUP beside a console", true, [](DoorSession& door) { door.signal(SIGHUP); }, true},
      {"SIGHUP without a terminal", false, [](DoorSession& door) { door.signal(SIGHUP); }, false},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    writeGame("COM0:STDIO");
    DoorSpec spec = testDoor("qzlotto.cfg");
    spec.terminal = way.terminal;
    DoorSession door(std::move(spec));
    SessionEnd& caller = door.caller();
    ASSERT_TRUE(caller.untilShown("Say:"));
    way.act(door);
    if (way.visitGoesOn) {
      caller.settle(300);
      ASSERT_TRUE(caller.send("still here\r"));
      ASSERT_TRUE(caller.untilShown("You said: still here"));
      caller.send("q\r");
      ASSERT_TRUE(caller.untilShown("Thank you for using Q&Z Lotto!"));
    }
    const int status = door.wait(20000);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    if (door.hasConsole() && way.visitGoesOn) {
      EXPECT_EQ(door.console().received().find("Carrier lost"), std::string::npos);
    }
    expectWrittenBack("COM0:STDIO");
  }
}

TEST_F(DoorLines, NoConsoleWithoutAControllingTerminal) {
  writeGame("COM0:STDIO");
  DoorSpec spec = testDoor("qzlotto.cfg");
  spec.terminal = false;  // no controlling terminal at all, standard error on /dev/null
  DoorSession door(std::move(spec));
  SessionEnd& caller = door.caller();
  ASSERT_TRUE(caller.untilShown("Say:"));
  caller.send("q\r");
  ASSERT_TRUE(caller.untilShown("Thank you for using"));
  const int status = door.wait(20000);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  expectWrittenBack("COM0:STDIO");
}

}  // namespace
}  // namespace qz::test
