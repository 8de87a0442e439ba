#include "terminal/watch_server.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "terminal/watch_socket.h"

namespace qz::platform {
namespace {

constexpr int kNode = 5;

// A client's end of a connection to node kNode, with what it has been sent.
class Client {
 public:
  Client() {
    std::string why;
    fd_ = connectToNode(kNode, why).release();
    EXPECT_GE(fd_, 0) << why;
  }
  ~Client() {
    if (fd_ >= 0) ::close(fd_);
  }
  void send(const std::string& bytes) {
    ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Reads what has come for up to `polls` waits of 10 ms, serving the door between them (the
  // keys it reads are kept in `keys`; with `readKeys` false it reads none, as a door that waits);
  // true when the door closed its end.
  bool take(WatchServer& server, int polls = 50, bool readKeys = true) {
    for (int i = 0; i < polls; ++i) {
      if (!readKeys) {
        server.serve();
      } else if (std::string key = server.readKey(); !key.empty()) {
        keys.push_back(key);
      }
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      char buf[65536];
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) return true;
      received.append(buf, static_cast<std::size_t>(n));
    }
    return false;
  }
  int fd() const { return fd_; }
  std::string received;
  std::vector<std::string> keys;

 private:
  int fd_ = -1;
};

TEST(WatchServer, OneDoorANodeAndASocketLeftBehindReplaced) {
  test::TempDir dir;
  ASSERT_EQ(::mkdir(kWatchFolder, 0700), 0);
  dir.write(watchSocketPath(kNode), "left by a door killed long ago");
  auto server = WatchServer::open(kNode);
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(WatchServer::open(kNode), nullptr);  // its lock is held: that node's door runs
  EXPECT_NE(WatchServer::open(kNode + 1), nullptr);
  {
    Client client;
    EXPECT_GE(client.fd(), 0);
  }
  server.reset();
  EXPECT_FALSE(dir.exists(watchSocketPath(kNode)));  // the door's end removes it
  std::string why;
  EXPECT_EQ(connectToNode(kNode, why).get(), -1);
  EXPECT_EQ(why, "node 5 is not active in this game directory");
}

TEST(WatchServer, RequestsAnsweredAndAnythingElseRefused) {
  test::TempDir dir;
  auto server = WatchServer::open(kNode);
  ASSERT_NE(server, nullptr);
  server->setStatus([] { return std::string("5\tJOHN DOE\t3\t57\tmenu\t12"); });
  server->setPainter([] { return std::string("<whole screen>"); });
  struct Case {
    const char* request;
    const char* answer;
    bool closed;
  };
  const Case cases[] = {
      {"STATUS\n", "5\tJOHN DOE\t3\t57\tmenu\t12\n", true},
      {"WATCH\n", "QZWATCH 1\n<whole screen>", false},
      {"HELLO\n", "qzlotto: unknown request\n", true},
      {"WATCHWATCHWATCHWATCHWATCHWATCHWATCH", "qzlotto: unknown request\n", true},
  };
  for (const Case& c : cases) {
    Client client;
    client.send(c.request);
    EXPECT_EQ(client.take(*server), c.closed) << c.request;
    EXPECT_EQ(client.received, c.answer) << c.request;
  }
}

TEST(WatchServer, KeysOfEveryWatcherInTurnAndARefusedKeysNotice) {
  test::TempDir dir;
  auto server = WatchServer::open(kNode);
  ASSERT_NE(server, nullptr);
  int paints = 0;
  server->setPainter([&] { return "<paint " + std::to_string(++paints) + ">"; });
  server->refuseKey(std::string{'\0', 0x3F}, "<no shell here>");
  Client one;
  Client two;
  one.send("WATCH\n");
  two.send("WATCH\n");
  one.take(*server, 5);
  two.take(*server, 5);
  EXPECT_EQ(server->watcherCount(), 2u);
  one.send(std::string("a\0H", 3));
  one.take(*server, 5);
  two.send(std::string("\0\0b", 3));
  one.take(*server, 5);
  const std::vector<std::string> expected{"a", std::string{'\0', 'H'}, std::string(2, '\0'), "b"};
  EXPECT_EQ(one.keys, expected);
  // F5 from a watcher: not a key, a notice on that watcher alone; its next key repaints it.
  one.received.clear();
  two.received.clear();
  one.keys.clear();
  one.send(std::string{'\0', 0x3F});
  one.take(*server, 5);
  EXPECT_EQ(one.received, "<no shell here>");
  EXPECT_TRUE(one.keys.empty());
  one.send("x");
  one.take(*server, 5);
  two.take(*server, 5);
  EXPECT_EQ(one.received, "<no shell here><paint 3>");
  EXPECT_EQ(two.received, "");
  EXPECT_EQ(one.keys, std::vector<std::string>{"x"});
}

// While the door waits without reading keys, a status request is still answered, and the keys
// typed meanwhile are kept for later, as many as the queue holds.
TEST(WatchServer, ServedWhileTheDoorWaitsTheKeysTypedAheadAreKeptUpToABound) {
  test::TempDir dir;
  auto server = WatchServer::open(kNode);
  ASSERT_NE(server, nullptr);
  server->setStatus([] { return std::string("5\tJOHN DOE\t3\t57\tmenu\t12"); });
  Client watcher;
  watcher.send("WATCH\n");
  watcher.take(*server, 5, false);
  watcher.send(std::string(1000, 'k'));
  Client who;
  who.send("STATUS\n");
  EXPECT_TRUE(who.take(*server, 50, false));
  EXPECT_EQ(who.received, "5\tJOHN DOE\t3\t57\tmenu\t12\n");
  int keys = 0;
  for (std::string key = server->readKey(); !key.empty(); key = server->readKey()) {
    EXPECT_EQ(key, "k");
    ++keys;
  }
  EXPECT_EQ(keys, 256);
}

// A watcher that reads nothing never makes the door wait: its output is dropped past what its
// socket and a little more hold, and it is painted whole once it reads again.
TEST(WatchServer, AWatcherThatDoesNotReadIsDroppedAndPaintedLater) {
  test::TempDir dir;
  auto server = WatchServer::open(kNode);
  ASSERT_NE(server, nullptr);
  server->setPainter([] { return std::string("<paint>"); });
  Client slow;
  slow.send("WATCH\n");
  slow.take(*server, 5);
  slow.received.clear();
  const std::string line(1000, 'x');
  for (int i = 0; i < 4000; ++i) server->output(line);  // 4 MB, and nothing waits for it
  slow.take(*server);
  ASSERT_GT(slow.received.size(), 0u);
  EXPECT_LT(slow.received.size(), 4000u * 1000u);
  EXPECT_EQ(slow.received.substr(slow.received.size() - 7), "<paint>");
  server->output("live");
  slow.take(*server);
  EXPECT_EQ(slow.received.substr(slow.received.size() - 4), "live");
}

TEST(WatchServer, ConnectionsPastTheLimitAreClosedAtOnce) {
  test::TempDir dir;
  auto server = WatchServer::open(kNode);
  ASSERT_NE(server, nullptr);
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < 32; ++i) {
    clients.push_back(std::make_unique<Client>());
    server->readKey();  // accepted, before the listening socket's backlog is full
  }
  Client extra;
  EXPECT_TRUE(extra.take(*server, 20));
  for (auto& c : clients) EXPECT_FALSE(c->take(*server, 1));
  // A place freed is taken again.
  clients.pop_back();
  server->readKey();
  Client next;
  next.send("STATUS\n");
  EXPECT_TRUE(next.take(*server));
  EXPECT_EQ(next.received, "\n");
}

}  // namespace
}  // namespace qz::platform
