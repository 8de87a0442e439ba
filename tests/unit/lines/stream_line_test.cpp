// The descriptor lines over a socketpair: the caller's end is `peer`.
#include "lines/stream_line.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "lines/socket_line.h"
#include "lines/stdio_line.h"
#include "system/hangup_signal.h"

namespace qz::platform {
namespace {

using namespace std::string_literals;

enum class Kind { Stdio, Socket };

// Runs each TEST_P once with a StdioLine and once with a SocketLine, so both have to behave alike.
// The fixture owns both ends of the socketpair; the line merely uses fd_.
class StreamLineTest : public testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    fd_ = fds[0];
    peer_ = fds[1];
    if (GetParam() == Kind::Stdio) {
      line_ = std::make_unique<StdioLine>(fd_, fd_);
    } else {
      line_ = std::make_unique<SocketLine>(fd_);
    }
    ASSERT_TRUE(line_->open());
  }
  void TearDown() override {
    // The line goes before its descriptor is closed, because a StdioLine puts the file flags back
    // when it is destroyed.
    line_.reset();
    ::close(fd_);
    if (peer_ >= 0) ::close(peer_);
  }

  void closePeer() {
    ::close(peer_);
    // Keeps TearDown from closing the same number again.
    peer_ = -1;
  }
  void peerWrites(const std::string& bytes) {
    ASSERT_EQ(::write(peer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  std::string peerReads() {
    char buf[4096];
    // Does not wait: with nothing to read the result is an empty string. One call takes at most
    // 4096 bytes, enough for the short texts compared here.
    const ssize_t n = ::recv(peer_, buf, sizeof buf, MSG_DONTWAIT);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "";
  }
  std::string lineReadsAll() {
    std::string got;
    // Bytes from 0x80 up have to arrive as positive numbers, or 0xff would look like the -1 that
    // means no input.
    for (int b; (b = line_->readByte()) != -1;) got.push_back(static_cast<char>(b));
    return got;
  }

  int fd_ = -1;
  int peer_ = -1;
  std::unique_ptr<StreamLine> line_;
};

TEST_P(StreamLineTest, CarriesBytesBothWaysAndNeverWaitsForInput) {
  EXPECT_EQ(line_->driverAnswer(), 6484);
  EXPECT_EQ(line_->pollFd(), fd_);
  EXPECT_EQ(line_->readByte(), -1);
  peerWrites("ab\x80\xfe"s);
  EXPECT_EQ(line_->readByte(), 'a');
  EXPECT_TRUE(line_->inputPending());
  EXPECT_EQ(lineReadsAll(), "b\x80\xfe"s);
  EXPECT_FALSE(line_->inputPending());
  EXPECT_EQ(line_->readByte(), -1);

  // The s suffix keeps the final NUL, which a plain literal would lose on its way into a string.
  // 0xff goes out single, as this peer has sent no telnet command.
  line_->send("Hi\r\n\xff\x00"s);
  EXPECT_EQ(peerReads(), "Hi\r\n\xff\x00"s);
  EXPECT_FALSE(line_->carrierLost());
}

// FF FD 01 is the telnet command IAC DO ECHO. It vanishes from the input, the CR LF after k is
// read as CR alone, and from then on one 0xff is sent as two. A reopened line must still know
// this, since the peer does not send its command again.
TEST_P(StreamLineTest, TelnetPeerIsDecodedAndItsIacDoubledAlsoAfterReopen) {
  line_->send("\xff"s);
  EXPECT_EQ(peerReads(), "\xff"s);
  peerWrites(
      "\xff\xfd\x01"s
      "k\r\n");
  EXPECT_EQ(lineReadsAll(), "k\r");
  line_->send("\xff"s);
  EXPECT_EQ(peerReads(), "\xff\xff"s);
  line_->close();
  ASSERT_TRUE(line_->open());
  line_->send("\xff"s);
  EXPECT_EQ(peerReads(), "\xff\xff"s);
}

// Input that arrives while the line is closed stays in the socket and is read after the reopen,
// but output sent meanwhile is dropped: "lost" never reaches the peer.
TEST_P(StreamLineTest, CloseKeepsTheDescriptorAndReopens) {
  line_->close();
  EXPECT_FALSE(line_->isOpen());
  EXPECT_NE(::fcntl(fd_, F_GETFD), -1);
  peerWrites("x");
  EXPECT_EQ(line_->readByte(), -1);
  line_->send("lost");
  EXPECT_EQ(peerReads(), "");
  ASSERT_TRUE(line_->open());
  EXPECT_EQ(line_->readByte(), 'x');
  line_->send("back");
  EXPECT_EQ(peerReads(), "back");
}

TEST_P(StreamLineTest, CarrierLostWhenThePeerCloses) {
  peerWrites("z");
  closePeer();
  EXPECT_TRUE(line_->carrierLost());
  EXPECT_EQ(line_->readByte(), 'z');  // what came before the hang-up is still read
  line_->close();
  EXPECT_FALSE(line_->carrierLost());  // a closed line has no carrier to lose
  ASSERT_TRUE(line_->open());
  EXPECT_TRUE(line_->carrierLost());
}

TEST_P(StreamLineTest, CarrierLostWhenAWriteFails) {
  // The peer stops reading but keeps its end open, so the loss shows up when a write fails and not
  // before.
  ASSERT_EQ(::shutdown(peer_, SHUT_RD), 0);
  EXPECT_FALSE(line_->carrierLost());
  line_->send("x");
  EXPECT_TRUE(line_->carrierLost());
}

TEST_P(StreamLineTest, SendWritesEverythingToASlowReader) {
  // 1 MiB is more than a socket usually buffers, so send has to carry on after partial writes. The
  // repeating alphabet makes bytes out of order show up in the comparison.
  std::string data(1 << 20, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + i % 26);
  std::string got;
  std::thread reader([&] {
    char buf[1000];
    while (got.size() < data.size()) {
      const ssize_t n = ::read(peer_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
  });
  line_->send(data);
  // The thread appends to got, so it must have ended before got is compared.
  reader.join();
  EXPECT_FALSE(line_->carrierLost());
  EXPECT_EQ(got, data);
}

TEST_P(StreamLineTest, SendGivesUpWhenThePeerTakesNothing) {
  // Nobody reads peer_, so 8 MiB cannot all be taken. Without a limit on the wait, send would
  // block for good.
  line_->setSendTimeout(std::chrono::milliseconds(50));
  line_->send(std::string(8 << 20, 'x'));
  EXPECT_TRUE(line_->carrierLost());
}

// EXPECT_EXIT runs the statement in a child process, so the handler and the received signal do not
// leak into other tests. A closed line reports no loss even though hangupReceived() stays true.
TEST_P(StreamLineTest, HangupSignalIsALostCarrier) {
  EXPECT_EXIT(
      {
        installHangupSignal();
        const bool before = line_->carrierLost();
        std::raise(SIGHUP);
        const bool after = line_->carrierLost();
        line_->close();
        const bool closed = line_->carrierLost();
        std::_Exit(!before && after && !closed && hangupReceived() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// SIGTERM and SIGINT end the visit like a hang-up, whoever's terminal the door runs on; a SIGHUP
// from a terminal that is only the sysop's console does not.
TEST_P(StreamLineTest, EndingSignalsAreALostCarrierUnlessTheHangupIsTheConsoles) {
  struct Case {
    int sig;
    bool hangupIsCallers;
    bool lost;
  };
  // The last row is the exception: SIGHUP does not count when the terminal is not the caller's.
  const Case cases[] = {
      {SIGTERM, true, true},  {SIGINT, true, true},  {SIGHUP, true, true},
      {SIGTERM, false, true}, {SIGINT, false, true}, {SIGHUP, false, false},
  };
  for (const Case& c : cases) {
    auto child = [&] {
      installHangupSignal();
      hangupIsCallers(c.hangupIsCallers);
      std::raise(c.sig);
      // poll ignores a descriptor of -1, so just the signal or the time limit can end the wait: 60
      // s where the signal counts, 10 ms where it must not.
      pollfd none{-1, 0, 0};
      pollUnlessHungUp(&none, 1, c.lost ? 60000 : 10);  // returns at once when lost
      std::_Exit(line_->carrierLost() == c.lost && hangupReceived() == c.lost ? 0 : 1);
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "")
        << strsignal(c.sig) << (c.hangupIsCallers ? ", the caller's terminal" : ", the console's");
  }
}

// Names the two runs Stdio and Socket, where the default would be an index.
INSTANTIATE_TEST_SUITE_P(Kinds, StreamLineTest, testing::Values(Kind::Stdio, Kind::Socket),
                         [](const auto& info) {
                           return info.param == Kind::Stdio ? "Stdio" : "Socket";
                         });

// A pipe end is a valid descriptor but no socket, so open() must refuse it and leave nothing to
// poll.
TEST(SocketLine, OpensOnlyASocket) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  SocketLine line(fds[0]);
  EXPECT_FALSE(line.open());
  EXPECT_FALSE(line.isOpen());
  EXPECT_EQ(line.driverAnswer(), 0);
  EXPECT_EQ(line.pollFd(), -1);
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(StdioLine, DriverAnswersOnlyWhenBothDescriptorsAreOpen) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[1]);
  // The input is still open here and just the output is closed, so testing one descriptor would
  // not be enough.
  StdioLine line(fds[0], fds[1]);
  EXPECT_FALSE(line.open());
  EXPECT_EQ(line.driverAnswer(), 0);
  ::close(fds[0]);
}

// Writing to a pipe without a reader raises SIGPIPE, which ends a process by default. Exit code 0
// shows that the child survived and saw the loss; 2 and 3 mark a failed setup.
TEST(StdioLine, WriteToAVanishedReaderIsALostCarrierNotADeath) {
  EXPECT_EXIT(
      {
        installHangupSignal();
        int in[2];
        int out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) std::_Exit(2);
        ::close(out[0]);
        StdioLine line(in[0], out[1]);
        if (!line.open()) std::_Exit(3);
        line.send("x");
        std::_Exit(line.carrierLost() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// O_NONBLOCK belongs to the open file, which other processes may share, so it must not stay set.
// Here the destructor alone restores it, without a call to close().
TEST(StdioLine, RestoresTheFileFlagsItChanged) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const int inFlags = ::fcntl(fds[0], F_GETFL);
  const int outFlags = ::fcntl(fds[1], F_GETFL);
  {
    StdioLine line(fds[0], fds[1]);
    ASSERT_TRUE(line.open());
    EXPECT_NE(::fcntl(fds[0], F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(line.readByte(), -1);
  }
  EXPECT_EQ(::fcntl(fds[0], F_GETFL), inFlags);
  EXPECT_EQ(::fcntl(fds[1], F_GETFL), outFlags);
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace qz::platform
