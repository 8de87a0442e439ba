/*
 * Checks how an address text is split into host and port, and how a ConnectLine behaves against
 * real sockets on the loopback address. The connection tests take their port from a
 * LoopbackListener, whose queue of waiting connections shows whether the line has connected a
 * second time. A listener that is already closed supplies the port for the refused case.
 */
#include "lines/connect_line.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qz::platform {
namespace {

// An IPv6 host needs its brackets, which are stripped from the result; a port alone gives an empty
// host.
TEST(ConnectAddress, PortAloneOrAfterAnAddress) {
  struct Case {
    std::string text;
    bool valid;
    std::string host;
    std::string port;
  };
  const Case cases[] = {
      {"5000", true, "", "5000"},
      {"127.0.0.1:5000", true, "127.0.0.1", "5000"},
      {"[::1]:5000", true, "::1", "5000"},
      {"localhost:65535", true, "localhost", "65535"},
      {"1", true, "", "1"},
      {"0", false, "", ""},
      {"65536", false, "", ""},
      {"", false, "", ""},
      {"localhost", false, "", ""},
      {"127.0.0.1:", false, "", ""},
      {"::1:5000", false, "", ""},
      {"[::1]5000", false, "", ""},
      {"[::1", false, "", ""},
      {"5000x", false, "", ""},
      {"-5", false, "", ""},
  };
  for (const auto& c : cases) {
    std::string host;
    std::string port;
    std::string why;
    EXPECT_EQ(parseConnectAddress(c.text, host, port, why), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(host, c.host) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
    } else {
      EXPECT_FALSE(why.empty()) << c.text;
    }
  }
}

// A listening socket on 127.0.0.1 and its port.
struct LoopbackListener {
  LoopbackListener() {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    auto* any = reinterpret_cast<sockaddr*>(&address);
    // Port 0 in the address lets bind pick a free one, which getsockname then writes back. If a
    // step fails, port stays empty.
    if (::bind(fd, any, size) == 0 && ::listen(fd, 2) == 0 && ::getsockname(fd, any, &size) == 0) {
      port = std::to_string(ntohs(address.sin_port));
    }
  }
  ~LoopbackListener() { ::close(fd); }
  // With a timeout of 0 this looks without waiting: the socket is readable while a connection has
  // not been accepted.
  bool waiting() const {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
  }
  int fd = -1;
  std::string port;
};

// The line is closed and opened again during a visit: the connection must stay the same one.
TEST(ConnectLine, OneConnectionAcrossACloseAndReopen) {
  LoopbackListener host;
  ASSERT_FALSE(host.port.empty());
  ConnectLine line("127.0.0.1:" + host.port);
  EXPECT_EQ(line.name(), "CONNECT=127.0.0.1:" + host.port);
  ASSERT_TRUE(line.open());
  // Accepting empties the queue, so a later waiting() can be true just for a new connection.
  const int peer = ::accept(host.fd, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  line.send("hi");
  char got[2] = {};
  ASSERT_EQ(::read(peer, got, 2), 2);
  EXPECT_EQ(std::string(got, 2), "hi");
  line.close();
  ASSERT_TRUE(line.open());
  EXPECT_FALSE(host.waiting());  // no second connection
  // A byte from the first peer must reach the reopened line.
  ASSERT_EQ(::write(peer, "x", 1), 1);
  pollfd p{line.pollFd(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 5000), 1);
  EXPECT_EQ(line.readByte(), 'x');
  ::close(peer);
}

TEST(ConnectLine, RefusedOrUnusableAddressSaysWhy) {
  std::string closedPort;
  {
    // The destructor closes the socket at the end of this block, so the line later finds nobody
    // listening on the port.
    LoopbackListener gone;
    closedPort = gone.port;
  }
  const std::pair<std::string, std::string> cases[] = {
      {"127.0.0.1:" + closedPort, "Connection refused"},
      {"127.0.0.1:0", "no port number from 1 to 65535"},
      {"::1:" + closedPort, "an IPv6 address is written [address]:port"},
  };
  for (const auto& [address, why] : cases) {
    ConnectLine line(address);
    EXPECT_FALSE(line.open()) << address;
    EXPECT_EQ(line.openFailure(), why) << address;
    EXPECT_EQ(line.driverAnswer(), 0) << address;
  }
}

}  // namespace
}  // namespace qz::platform
