// The lines on terminals: a pty standing in for the caller's terminal on standard input, and for
// a serial device.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lines/serial_line.h"
#include "lines/stdio_line.h"

namespace qz::platform {
namespace {

// A pty pair; the test holds the master (the caller's side) and a slave descriptor of its own.
struct Pty {
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    path = ::ptsname(master);
    slave = ::open(path.c_str(), O_RDWR | O_NOCTTY);
  }
  ~Pty() {
    if (slave >= 0) ::close(slave);
    closeMaster();
  }
  void closeMaster() {
    if (master >= 0) ::close(master);
    master = -1;
  }
  termios mode() const {
    termios t{};
    ::tcgetattr(slave, &t);
    return t;
  }
  void callerTypes(const std::string& bytes) const {
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The bytes that reach the caller, waiting for the pty to pass on `count` of them.
  std::string callerSees(std::size_t count) const {
    std::string got;
    char buf[256];
    pollfd p{master, POLLIN, 0};
    while (got.size() < count && ::poll(&p, 1, 5000) == 1) {
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }

  int master = -1;
  int slave = -1;
  std::string path;
};

// The bytes the line received, waiting for the pty to pass on `count` of them.
std::string lineReads(CallerLine& line, std::size_t count) {
  std::string got;
  pollfd p{line.pollFd(), POLLIN, 0};
  while (got.size() < count) {
    const int b = line.readByte();
    if (b >= 0) {
      got.push_back(static_cast<char>(b));
    } else if (::poll(&p, 1, 5000) != 1) {
      break;
    }
  }
  return got;
}

bool sameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TEST(StdioLineOnTerminal, RawWhileOpenAndRestoredOnClose) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  const termios before = pty.mode();
  const int flags = ::fcntl(pty.slave, F_GETFL);
  ASSERT_TRUE(before.c_lflag & ECHO);  // a fresh pty is cooked: the test means something
  StdioLine line(pty.slave, pty.slave);
  ASSERT_TRUE(line.open());

  const termios raw = pty.mode();
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(raw.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));

  // Ctrl-C, Ctrl-S and CR arrive as bytes, LF leaves as LF, nothing is echoed.
  pty.callerTypes("\x03\x13q\r");
  EXPECT_EQ(lineReads(line, 4), "\x03\x13q\r");
  line.send("x\n");
  EXPECT_EQ(pty.callerSees(2), "x\n");

  line.close();
  EXPECT_TRUE(sameMode(pty.mode(), before));
  EXPECT_EQ(::fcntl(pty.slave, F_GETFL), flags);
  ASSERT_TRUE(line.open());
  EXPECT_FALSE(sameMode(pty.mode(), before));
}

TEST(StdioLineOnTerminal, RestoreFromASignalHandlerOrExitPutsTheTerminalBack) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  const termios before = pty.mode();
  StdioLine line(pty.slave, pty.slave);
  ASSERT_TRUE(line.open());
  restoreStdioLine();
  EXPECT_TRUE(sameMode(pty.mode(), before));
  restoreStdioLine();
  line.close();
  EXPECT_TRUE(sameMode(pty.mode(), before));
}

TEST(StdioLineOnTerminal, CarrierLostWhenTheTerminalHangsUp) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  StdioLine line(pty.slave, pty.slave);
  ASSERT_TRUE(line.open());
  EXPECT_FALSE(line.carrierLost());
  pty.closeMaster();
  EXPECT_TRUE(line.carrierLost());
}

class SerialLineTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(pty_.slave, 0);
    ::setenv("COM1", pty_.path.c_str(), 1);
  }
  void TearDown() override { ::unsetenv("COM1"); }

  Pty pty_;
};

TEST_F(SerialLineTest, DevicePathFromTheEnvironmentElseTtyS) {
  ::setenv("COM3", "", 1);
  ::unsetenv("COM2");
  const std::pair<int, std::string> cases[] = {
      {1, pty_.path}, {2, "/dev/ttyS1"}, {3, "/dev/ttyS2"}, {12, "/dev/ttyS11"}, {0, ""}, {-1, ""},
  };
  for (const auto& [port, path] : cases) EXPECT_EQ(serialDevicePath(port), path) << port;
  ::unsetenv("COM3");
}

TEST_F(SerialLineTest, Raw8N1WithHandshakeCarrierFromDcdAndSpeedUntouched) {
  termios start = pty_.mode();
  start.c_cflag |= HUPCL | CLOCAL | CSTOPB | PARENB;
  cfsetospeed(&start, B9600);
  cfsetispeed(&start, B9600);
  ASSERT_EQ(::tcsetattr(pty_.slave, TCSANOW, &start), 0);
  SerialLine line(1);
  ASSERT_TRUE(line.open());
  EXPECT_EQ(line.driverAnswer(), 6484);

  const termios mode = pty_.mode();
  EXPECT_EQ(mode.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(mode.c_cflag & (PARENB | CSTOPB | CLOCAL | HUPCL), 0u);
  EXPECT_NE(mode.c_cflag & CRTSCTS, 0u);
  EXPECT_NE(mode.c_cflag & CREAD, 0u);
  EXPECT_EQ(mode.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
  EXPECT_EQ(mode.c_iflag & (ICRNL | INLCR | IGNCR), 0u);
  EXPECT_EQ(mode.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(mode.c_oflag & OPOST, 0u);
  EXPECT_EQ(cfgetospeed(&mode), static_cast<speed_t>(B9600));
}

TEST_F(SerialLineTest, CarriesBytesAndNeverDropsDtrOnClose) {
  SerialLine line(1);
  ASSERT_TRUE(line.open());
  EXPECT_EQ(line.readByte(), -1);
  pty_.callerTypes("hello\r\0");
  EXPECT_EQ(lineReads(line, 6), "hello\r");
  line.send("ok\r\n");
  EXPECT_EQ(pty_.callerSees(4), "ok\r\n");

  termios hup = pty_.mode();
  hup.c_cflag |= HUPCL;  // set behind the line's back: the close must still keep DTR up
  ASSERT_EQ(::tcsetattr(pty_.slave, TCSANOW, &hup), 0);
  line.close();
  EXPECT_EQ(pty_.mode().c_cflag & HUPCL, 0u);

  ASSERT_TRUE(line.open());
  pty_.callerTypes("again");
  EXPECT_EQ(lineReads(line, 5), "again");
}

TEST_F(SerialLineTest, WithoutModemLinesTheStreamTellsTheCarrier) {
  SerialLine line(1);
  ASSERT_TRUE(line.open());
  EXPECT_FALSE(line.carrierLost());
  pty_.closeMaster();
  EXPECT_TRUE(line.carrierLost());
  line.close();
  EXPECT_FALSE(line.carrierLost());
}

TEST_F(SerialLineTest, MissingDeviceDoesNotOpen) {
  ::setenv("COM1", "/nonexistent/ttyQZ", 1);
  SerialLine line(1);
  EXPECT_FALSE(line.open());
  EXPECT_EQ(line.driverAnswer(), 0);
  ::setenv("COM1", "/dev/null", 1);  // there, but not a terminal
  EXPECT_FALSE(line.open());
}

// DOOR32.SYS may name a serial line the host left open: it is used while open and never closed;
// a handle that is not open leaves the port's device.
TEST_F(SerialLineTest, InheritedDescriptorWhileOpenElseThePortsDevice) {
  Pty host;
  ASSERT_GE(host.slave, 0);
  SerialLine inherited(1, host.slave);
  ASSERT_TRUE(inherited.open());
  EXPECT_EQ(host.mode().c_lflag & (ECHO | ICANON), 0u);
  EXPECT_NE(host.mode().c_cflag & CRTSCTS, 0u);
  inherited.send("up");
  EXPECT_EQ(host.callerSees(2), "up");
  EXPECT_EQ(inherited.name(), "serial port COM1 on descriptor " + std::to_string(host.slave));
  inherited.close();
  EXPECT_NE(::fcntl(host.slave, F_GETFD), -1);  // still the host's
  ASSERT_TRUE(inherited.open());
  host.callerTypes("back");
  EXPECT_EQ(lineReads(inherited, 4), "back");

  const int notOpen = ::dup(host.slave);
  ::close(notOpen);
  SerialLine fallback(1, notOpen);
  ASSERT_TRUE(fallback.open());
  pty_.callerTypes("dev");
  EXPECT_EQ(lineReads(fallback, 3), "dev");
  EXPECT_EQ(fallback.name(), "serial port COM1 (" + pty_.path + ")");
}

TEST_F(SerialLineTest, WhyTheDeviceDidNotOpen) {
  ::setenv("COM1", "/nonexistent/ttyQZ", 1);
  SerialLine line(1);
  EXPECT_FALSE(line.open());
  EXPECT_EQ(line.openFailure(), "No such file or directory");
  EXPECT_EQ(line.name(), "serial port COM1 (/nonexistent/ttyQZ)");
  EXPECT_FALSE(SerialLine(0).open());
}

}  // namespace
}  // namespace qz::platform
