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
#include "support/temp_dir.h"
#include "support/vterm_screen.h"
#include "support/vterm_screen_pty.h"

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

// The far end of the caller's line: what the caller's terminal sends and receives.
class CallerEnd {
 public:
  explicit CallerEnd(int fd) : fd_(fd) {
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }
  ~CallerEnd() { hangUp(); }

  void send(const std::string& bytes) {
    std::string_view rest = bytes;
    while (!rest.empty()) {
      const ssize_t n = ::write(fd_, rest.data(), rest.size());
      if (n > 0) rest.remove_prefix(static_cast<std::size_t>(n));
      if (n < 0 && errno != EINTR && errno != EAGAIN) return;
    }
  }
  // Reads until the rendered screen shows `text`; false after 10 s.
  bool until(const std::string& text) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!shows(text)) {
      if (Clock::now() > deadline) return false;
      readSome(100);
    }
    return true;
  }
  bool shows(const std::string& text) const {
    VtermScreen screen;
    screen.feed(received_);
    for (int row = 1; row <= 25; ++row) {
      if (screen.text(row).find(text) != std::string::npos) return true;
    }
    return false;
  }
  void drain() {
    while (readSome(0)) {
    }
  }
  void hangUp() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  const std::string& received() const { return received_; }

 private:
  bool readSome(int timeoutMs) {
    pollfd pfd{fd_, POLLIN, 0};
    if (fd_ < 0 || ::poll(&pfd, 1, timeoutMs) <= 0) return false;
    char buf[4096];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n <= 0) return false;
    received_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  int fd_;
  std::string received_;
};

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

  // The test door with the caller's end of a socketpair as standard input/output and a pty as
  // the sysop's console.
  std::unique_ptr<PtyChild> startOnSocket(const std::string& args, PtyChild::Env env = {}) {
    int sv[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    const int door = sv[1];
    const int caller = sv[0];
    const std::string path = dir.path();
    env.push_back({"QZLOTTO_CLOCK", "2026-12-20 12:00:00"});
    auto child = std::make_unique<PtyChild>(
        [door, caller, path, args] {
          ::close(caller);
          ::dup2(door, 0);
          ::dup2(door, 1);
          ::close(door);
          return execDoor(path, args);
        },
        env);
    ::close(door);
    callerEnd = std::make_unique<CallerEnd>(caller);
    return child;
  }

  static int execDoor(const std::string& path, const std::string& args) {
    if (::chdir(path.c_str()) != 0) return 98;
    std::vector<std::string> words;
    for (std::size_t at = 0; at < args.size();) {
      const std::size_t blank = args.find(' ', at);
      words.push_back(args.substr(at, blank == std::string::npos ? blank : blank - at));
      at = blank == std::string::npos ? args.size() : blank + 1;
    }
    std::vector<char*> argv{const_cast<char*>("door_echo")};
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execv(QZ_TOOL_door_echo, argv.data());
    return 97;
  }

  // A conversation: the opening screen, one line said back, Q and the goodbye.
  void talk(PtyChild& door) {
    ASSERT_TRUE(callerEnd->until("Say:"));
    EXPECT_TRUE(callerEnd->shows("Test door ready"));
    callerEnd->send("hello\r");
    ASSERT_TRUE(callerEnd->until("You said: hello"));
    callerEnd->send("q\r");
    ASSERT_TRUE(callerEnd->until("Thank you for using Q&Z Lotto!"));
    const int status = door.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  // The test door under a pty host: the pty is its standard input/output and controlling
  // terminal, and the caller's. `body` starts it (by default the door leads the pty's session).
  std::unique_ptr<PtyChild> startOnPty(std::function<int(const std::string&)> body = {}) {
    writeGame("COM0:STDIO");
    if (!body) body = [](const std::string& path) { return execDoor(path, "qzlotto.cfg"); };
    const std::string path = dir.path();
    return std::make_unique<PtyChild>([body, path] { return body(path); },
                                      PtyChild::Env{{"QZLOTTO_CLOCK", "2026-12-20 12:00:00"}});
  }

  // The same conversation as talk(), on the pty.
  void talkOnPty(PtyChild& door) {
    ASSERT_TRUE(door.waitForOutput("Say: "));
    door.type("hello\r");
    ASSERT_TRUE(door.waitForOutput("You said: hello"));
    door.type("q\r");
    const int status = door.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(door.output().find("Thank you for using"), std::string::npos);
    EXPECT_TRUE(sameSettings(door.settings(), door.settingsBefore()));
    expectWrittenBack("COM0:STDIO");
  }

  TempDir dir;
  std::unique_ptr<CallerEnd> callerEnd;
};

TEST_F(DoorLines, SocketAsStandardIoWithFd) {
  writeGame("COM1:");
  auto door = startOnSocket("qzlotto.cfg FD");
  talk(*door);
  expectWrittenBack("COM1:");
  // The sysop's console showed the visit and its status line, and got its settings back.
  EXPECT_NE(door->output().find("HOME=Help"), std::string::npos);
  EXPECT_TRUE(sameSettings(door->settings(), door->settingsBefore()));
  EXPECT_FALSE(callerEnd->shows("HOME=Help"));
}

TEST_F(DoorLines, SocketAsStandardIoFromDoorSys) {
  writeGame("COM0:STDIO");
  auto door = startOnSocket("qzlotto.cfg");
  talk(*door);
  expectWrittenBack("COM0:STDIO");
}

TEST_F(DoorLines, InheritedSocketDescriptor) {
  writeGame("COM0:SOCKET5");
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  const int door = sv[1];
  const int caller = sv[0];
  const std::string path = dir.path();
  PtyChild child(
      [door, caller, path] {
        ::close(caller);
        ::dup2(door, 5);
        return execDoor(path, "qzlotto.cfg");
      },
      {{"QZLOTTO_CLOCK", "2026-12-20 12:00:00"}});
  ::close(door);
  callerEnd = std::make_unique<CallerEnd>(caller);
  talk(child);
  expectWrittenBack("COM0:SOCKET5");
}

TEST_F(DoorLines, PtyHostTheControllingTerminalIsTheCaller) {
  auto door = startOnPty();
  talkOnPty(*door);
  // No sysop console on the caller's terminal: no status line, no text window.
  EXPECT_EQ(door->output().find("HOME=Help"), std::string::npos);
  EXPECT_EQ(door->output().find("\x1b[1;23r"), std::string::npos);
}

TEST_F(DoorLines, PtyHostThatDoesNotMakeTheDoorItsSessionLeader) {
  // A shell in between: only the drop file tells that the terminal is the caller's.
  auto door = startOnPty([](const std::string& path) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(execDoor(path, "qzlotto.cfg"));
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 96;
  });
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
  callerEnd = std::make_unique<CallerEnd>(master);
  talk(*door);
  ::close(slave);
  expectWrittenBack("COM1:");
}

// The caller goes away while the door waits at its prompt.
struct HangUp {
  const char* name;
  void (*act)(CallerEnd& caller, PtyChild& door);
};

TEST_F(DoorLines, CarrierLossEndsTheVisitWithTheDropFileWrittenBack) {
  const HangUp ways[] = {
      {"caller's end closed", [](CallerEnd& caller, PtyChild&) { caller.hangUp(); }},
      {"SIGHUP", [](CallerEnd&, PtyChild& door) { door.signal(SIGHUP); }},
  };
  for (const auto& way : ways) {
    writeGame("COM0:STDIO");
    auto door = startOnSocket("qzlotto.cfg");
    ASSERT_TRUE(callerEnd->until("Say:")) << way.name;
    const auto start = Clock::now();
    way.act(*callerEnd, *door);
    const int status = door->wait(5000);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    ASSERT_TRUE(WIFEXITED(status)) << way.name;
    EXPECT_EQ(WEXITSTATUS(status), 0) << way.name;
    EXPECT_LT(took.count(), 2000) << way.name;
    EXPECT_NE(door->output().find("Carrier lost ..."), std::string::npos) << way.name;
    EXPECT_TRUE(sameSettings(door->settings(), door->settingsBefore())) << way.name;
    expectWrittenBack("COM0:STDIO");
  }
}

TEST_F(DoorLines, PtyHostHangUpEndsTheVisit) {
  auto door = startOnPty();
  ASSERT_TRUE(door->waitForOutput("Say: "));
  const auto start = Clock::now();
  door->signal(SIGHUP);
  const int status = door->wait(5000);
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(),
            2000);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(sameSettings(door->settings(), door->settingsBefore()));
  expectWrittenBack("COM0:STDIO");
}

TEST_F(DoorLines, RunTimeErrorInTheDoorsOwnStep) {
  writeGame("COM0:STDIO");
  auto door = startOnSocket("qzlotto.cfg");
  ASSERT_TRUE(callerEnd->until("Say:"));
  callerEnd->send("e\r");
  const int status = door->wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // One line on standard error (here the console's pty), after the terminal was given back.
  EXPECT_NE(door->output().find("qzlotto: File not found: lstats.dat\r\n"), std::string::npos);
  EXPECT_TRUE(sameSettings(door->settings(), door->settingsBefore()));
  expectNotWrittenBack("COM0:STDIO");
}

TEST_F(DoorLines, MissingDropFileEndsInTheErrorHandlerWithTheTerminalBack) {
  writeGame("COM0:STDIO");
  std::filesystem::remove(dir.file("door.sys"));
  auto door = startOnSocket("qzlotto.cfg");
  const int status = door->wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(door->output().find("Error reading System File!!"), std::string::npos);
  EXPECT_TRUE(sameSettings(door->settings(), door->settingsBefore()));
  EXPECT_NE(dir.read("PORTCO.ERR").find("Portico: ERROR #  53  in Line 30 "), std::string::npos);
}

TEST_F(DoorLines, SysopShellOnTheConsoleThenTheVisitGoesOn) {
  writeGame("COM0:STDIO");
  auto door = startOnSocket("qzlotto.cfg", {{"SHELL", "/bin/sh"}, {"PS1", "sysop> "}});
  ASSERT_TRUE(callerEnd->until("Say:"));
  door->type("\x1b[15~");  // F5
  ASSERT_TRUE(callerEnd->until("Sysop has exited to DOS ..."));
  ASSERT_TRUE(door->waitForOutput("sysop> "));
  door->type("echo shell-$((6*7))\n");
  ASSERT_TRUE(door->waitForOutput("shell-42"));  // cooked mode: the shell's own echo and output
  door->type("exit\n");
  ASSERT_TRUE(callerEnd->until("I'm back. Thanks for waiting!"));
  callerEnd->send("\r");
  ASSERT_TRUE(callerEnd->until("Say:"));
  callerEnd->send("q\r");
  const int status = door->wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(sameSettings(door->settings(), door->settingsBefore()));
  expectWrittenBack("COM0:STDIO");
}

TEST_F(DoorLines, SigtermGivesTheTerminalBack) {
  writeGame("COM0:STDIO");
  auto door = startOnSocket("qzlotto.cfg");
  ASSERT_TRUE(callerEnd->until("Say:"));
  door->signal(SIGTERM);
  const int status = door->wait();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(sameSettings(door->settings(), door->settingsBefore()));
}

TEST_F(DoorLines, NoConsoleWithoutAControllingTerminal) {
  writeGame("COM0:STDIO");
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();  // no controlling terminal at all
    ::close(sv[0]);
    ::dup2(sv[1], 0);
    ::dup2(sv[1], 1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    ::setenv("QZLOTTO_CLOCK", "2026-12-20 12:00:00", 1);
    ::_exit(execDoor(dir.path(), "qzlotto.cfg"));
  }
  ::close(sv[1]);
  CallerEnd caller(sv[0]);
  ASSERT_TRUE(caller.until("Say:"));
  caller.send("q\r");
  ASSERT_TRUE(caller.until("Thank you for using"));
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  expectWrittenBack("COM0:STDIO");
}

}  // namespace
}  // namespace qz::test
