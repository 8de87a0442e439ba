#include "terminal/watch_server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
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
  // Asks to watch, and takes the door's answer.
  void attach(WatchServer& server) {
    send("WATCH\n");
    take(server, 5);
  }
  int fd() const { return fd_; }
  std::string received;
  std::vector<std::string> keys;

 private:
  int fd_ = -1;
};

// A socket file at `path`, as a door that was killed leaves it.
void leaveSocket(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0) << path;
  ::close(fd);
}

std::string inFolder(const std::string& name) {
  return std::string(kWatchFolder) + "/" + name;
}

// Visits no process runs (process ids past the largest the kernel gives).
constexpr OfferedVisit kKilled{kNode, 2147483000};
constexpr OfferedVisit kLive{kNode + 1, 2147483001};
constexpr OfferedVisit kWithoutLock{kNode + 2, 2147483002};

TEST(WatchServer, ItsOwnSocketWhileItRunsAndKilledDoorsSocketsRemoved) {
  test::TempDir dir;
  ASSERT_EQ(::mkdir(kWatchFolder, 0700), 0);
  for (const OfferedVisit& v : {kKilled, kLive, kWithoutLock}) {
    leaveSocket(watchSocketPath(v));
  }
  dir.write(inFolder(watchLockName(kKilled)), "");
  dir.write(inFolder(watchLockName(kLive)), "");
  // A lock held by a live door (here: this test) keeps its socket.
  const int held = ::open(inFolder(watchLockName(kLive)).c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  std::string why = "x";
  auto server = WatchServer::open(kNode, why);
  ASSERT_NE(server, nullptr) << why;
  EXPECT_EQ(why, "");
  const OfferedVisit own{kNode, ::getpid()};
  EXPECT_TRUE(dir.exists(watchSocketPath(own)));
  EXPECT_FALSE(dir.exists(watchSocketPath(kKilled)));
  EXPECT_FALSE(dir.exists(inFolder(watchLockName(kKilled))));
  EXPECT_TRUE(dir.exists(watchSocketPath(kLive)));
  EXPECT_TRUE(dir.exists(watchSocketPath(kWithoutLock)));  // not known to be left behind
  EXPECT_EQ(offeredVisits(), (std::vector<OfferedVisit>{own, kLive, kWithoutLock}));
  {
    Client client;
    EXPECT_GE(client.fd(), 0);
  }
  server.reset();
  ::close(held);
  EXPECT_FALSE(dir.exists(watchSocketPath(own)));  // the door's end removes both
  EXPECT_FALSE(dir.exists(inFolder(watchLockName(own))));
  EXPECT_EQ(connectToNode(kNode, why).get(), -1);
  EXPECT_EQ(why, "node 5 is not active in this game directory");
}

// Two processes offering one node number (two host nodes given one drop file) each have a
// socket; a watcher chooses between them by process id.
TEST(WatchServer, TwoVisitsOfOneNodeEachHaveTheirOwnSocket) {
  test::TempDir dir;
  int ready[2], stop[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(stop), 0);
  const pid_t other = ::fork();
  if (other == 0) {
    auto server = WatchServer::open(kNode);
    if (server == nullptr) _exit(1);
    server->setStatus([] { return std::string("the other"); });
    (void)!::write(ready[1], "r", 1);
    for (pollfd p{stop[0], POLLIN, 0}; ::poll(&p, 1, 5) == 0;) server->readKey();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  auto server = WatchServer::open(kNode);
  ASSERT_NE(server, nullptr);
  server->setStatus([] { return std::string("this one"); });
  const OfferedVisit own{kNode, ::getpid()};
  const OfferedVisit theOther{kNode, other};
  std::vector<OfferedVisit> both{own, theOther};
  std::sort(both.begin(), both.end());
  EXPECT_EQ(offeredVisits(), both);
  EXPECT_EQ(offeredNodes(), std::vector<int>{kNode});
  std::string why;
  EXPECT_EQ(connectToNode(kNode, why).get(), -1);
  EXPECT_EQ(why, "node 5 has 2 visits (processes " + std::to_string(both[0].pid) + " and " +
                     std::to_string(both[1].pid) + ")");
  for (const auto& [visit, answer] : {std::pair{own, "this one\n"}, {theOther, "the other\n"}}) {
    const UniqueFd fd = connectToVisit(visit, why);
    ASSERT_TRUE(fd) << why;
    ASSERT_EQ(::write(fd.get(), kStatusRequest, 7), 7);
    std::string got;
    for (int i = 0; i < 200 && got.find('\n') == std::string::npos; ++i) {
      server->readKey();
      pollfd p{fd.get(), POLLIN, 0};
      char buf[64];
      if (::poll(&p, 1, 10) > 0) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
      }
    }
    EXPECT_EQ(got, answer);
  }
  (void)!::write(stop[1], "s", 1);
  int status = 0;
  ::waitpid(other, &status, 0);
  EXPECT_EQ(status, 0);
}

// The folder is used only when it is a real folder of the door's own account that no other
// account may enter: anything else and nothing is made in it or where it leads.
TEST(WatchServer, AFolderNotTheDoorsOwnAloneIsNotUsed) {
  struct Case {
    const char* why;
    std::function<void()> plant;
    bool needsRoot = false;
  };
  const Case cases[] = {
      {".qzwatch is a symbolic link",
       [] {
         ASSERT_EQ(::mkdir("planted", 0700), 0);
         ASSERT_EQ(::symlink("planted", kWatchFolder), 0);
       }},
      {".qzwatch is a symbolic link", [] { ASSERT_EQ(::symlink("nowhere", kWatchFolder), 0); }},
      {".qzwatch is not a folder", [] { ASSERT_EQ(::mkfifo(kWatchFolder, 0600), 0); }},
      {".qzwatch is open to other accounts (mode 0777)",
       [] {
         ASSERT_EQ(::mkdir(kWatchFolder, 0700), 0);
         ASSERT_EQ(::chmod(kWatchFolder, 0777), 0);
       }},
      {".qzwatch is open to other accounts (mode 0710)",
       [] {
         ASSERT_EQ(::mkdir(kWatchFolder, 0700), 0);
         ASSERT_EQ(::chmod(kWatchFolder, 0710), 0);
       }},
      {".qzwatch belongs to another account",
       [] {
         ASSERT_EQ(::mkdir(kWatchFolder, 0700), 0);
         ASSERT_EQ(::chown(kWatchFolder, 65534, 65534), 0);
       },
       true},
  };
  for (const Case& c : cases) {
    if (c.needsRoot && ::geteuid() != 0) continue;
    test::TempDir dir;
    c.plant();
    std::string why;
    EXPECT_EQ(WatchServer::open(kNode, why), nullptr) << c.why;
    EXPECT_EQ(why, c.why);
    EXPECT_FALSE(dir.exists("nowhere")) << c.why;
    if (dir.exists("planted")) {
      EXPECT_TRUE(std::filesystem::is_empty("planted")) << c.why;
    }
    struct stat st {};
    if (::lstat(kWatchFolder, &st) == 0 && S_ISDIR(st.st_mode)) {
      EXPECT_TRUE(std::filesystem::is_empty(kWatchFolder)) << c.why;
    }
  }
}

// Inside its folder the door follows no link and removes only a socket of its account.
TEST(WatchServer, ALinkOrAnotherFileUnderTheVisitsNamesIsLeftAlone) {
  const OfferedVisit own{kNode, ::getpid()};
  {
    test::TempDir dir;
    ASSERT_EQ(::mkdir(kWatchFolder, 0700), 0);
    ASSERT_EQ(::symlink("../victim", inFolder(watchLockName(own)).c_str()), 0);
    std::string why;
    EXPECT_EQ(WatchServer::open(kNode, why), nullptr);
    EXPECT_EQ(why, ".qzwatch/" + watchLockName(own) + " cannot be taken");
    EXPECT_FALSE(dir.exists("victim"));
  }
  {
    test::TempDir dir;
    ASSERT_EQ(::mkdir(kWatchFolder, 0700), 0);
    dir.write(watchSocketPath(own), "not a socket");
    std::string why;
    EXPECT_EQ(WatchServer::open(kNode, why), nullptr);
    EXPECT_EQ(why, ".qzwatch/" + watchSocketName(own) + " is not a socket of this account");
    EXPECT_EQ(dir.read(watchSocketPath(own)), "not a socket");
    EXPECT_FALSE(dir.exists(inFolder(watchLockName(own))));
  }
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
  one.attach(*server);
  two.attach(*server);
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

// A watcher that hangs up while its keys wait untaken wakes no wait: it is closed once they are
// taken.
TEST(WatchServer, AWatcherGoneWithItsKeysUntakenWakesNoWait) {
  test::TempDir dir;
  auto server = WatchServer::open(kNode);
  ASSERT_NE(server, nullptr);
  auto watcher = std::make_unique<Client>();
  watcher->attach(*server);
  watcher->send(std::string(40, 'k'));
  for (int i = 0; i < 5; ++i) {
    server->serve();
    ::usleep(2000);
  }
  watcher.reset();
  server->serve();
  std::vector<pollfd> fds;
  server->addPollFds(fds);
  EXPECT_EQ(::poll(fds.data(), fds.size(), 50), 0);
  while (!server->readKey().empty()) {
  }
  EXPECT_EQ(server->watcherCount(), 0u);
}

// While the door waits without reading keys, a status request is still answered, and the keys
// typed meanwhile are kept for later, as many as the queue holds.
TEST(WatchServer, ServedWhileTheDoorWaitsTheKeysTypedAheadAreKept) {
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
  EXPECT_EQ(keys, 1000);  // the rest waited in the watcher's socket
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

// A watcher that types faster than the door takes keys (here: one key taken per write of 4 KB)
// is read only as fast as its keys are taken: the rest waits in its socket, which fills, so its
// writes stop. Another watcher's key is taken in turn meanwhile.
TEST(WatchServer, AWatchersKeysAreReadOnlyAsFastAsTheyAreTaken) {
  test::TempDir dir;
  auto server = WatchServer::open(kNode);
  ASSERT_NE(server, nullptr);
  Client flood;
  Client other;
  flood.attach(*server);
  other.attach(*server);
  ASSERT_EQ(server->watcherCount(), 2u);
  ASSERT_EQ(::fcntl(flood.fd(), F_SETFL, O_NONBLOCK), 0);
  const std::string burst(4096, '\x01');
  std::size_t written = 0;
  std::vector<std::string> taken;
  for (int i = 0; i < 1000; ++i) {
    const ssize_t n = ::write(flood.fd(), burst.data(), burst.size());
    if (n > 0) written += static_cast<std::size_t>(n);
    if (i == 500) other.send("b");
    if (std::string key = server->readKey(); !key.empty()) taken.push_back(key);
  }
  EXPECT_LT(written, 1024u * 1024u);  // of 4 MB: the socket filled and stayed full
  EXPECT_GT(written, 2000u);
  ASSERT_EQ(taken.size(), 1000u);
  EXPECT_EQ(std::count(taken.begin(), taken.end(), "b"), 1);
  EXPECT_LE(std::find(taken.begin(), taken.end(), "b") - taken.begin(), 502);
}

// A connection that does not finish its request line in five seconds is closed; one that did,
// watching, stays however long it is quiet; so silent connections never hold every place.
TEST(WatchServer, AnUnfinishedRequestIsClosedAfterFiveSeconds) {
  test::TempDir dir;
  std::int64_t now = 0;
  auto server = WatchServer::open(kNode, [&] { return now; });
  ASSERT_NE(server, nullptr);
  Client watching;
  watching.attach(*server);
  std::vector<std::unique_ptr<Client>> silent;
  for (int i = 0; i < 31; ++i) {
    silent.push_back(std::make_unique<Client>());
    server->readKey();
  }
  silent.front()->send("STAT");
  now = 5000;
  for (auto& c : silent) EXPECT_FALSE(c->take(*server, 1));
  now = 5001;
  for (auto& c : silent) EXPECT_TRUE(c->take(*server, 20));
  EXPECT_EQ(server->watcherCount(), 1u);
  EXPECT_FALSE(watching.take(*server, 1));
  Client who;
  who.send("STATUS\n");
  EXPECT_TRUE(who.take(*server));
  EXPECT_EQ(who.received, "\n");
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
