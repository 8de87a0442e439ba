#include "terminal/watch_server.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "terminal/watch_socket.h"

namespace qz::platform {

namespace {

// Output a watcher may have waiting beyond what its socket holds, before it is dropped.
constexpr std::size_t kMaxPending = 64 * 1024;
constexpr std::size_t kMaxRequest = 32;
// Keys typed ahead of the door, from all watchers together; more are dropped.
constexpr std::size_t kMaxKeys = 256;
// Connections at once, watchers and requests together; one more is closed at once.
constexpr std::size_t kMaxConnections = 32;
constexpr int kBacklog = 8;
constexpr char kRefusedPeer[] =
    "qzlotto: only the account that runs the door (or root) may watch this node\n";
constexpr char kUnknownRequest[] = "qzlotto: unknown request\n";

UniqueFd openLock(int node) {
  const std::string path = watchLockPath(node);
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!fd) return {};
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return {};  // a live door of this node holds it
  return fd;
}

UniqueFd listenAt(const std::string& path) {
  sockaddr_un addr{};
  if (path.size() >= sizeof addr.sun_path) return {};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd) return {};
  // Holding the node's lock, any socket of that name is one a killed door left.
  ::unlink(path.c_str());
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(fd.get(), kBacklog) != 0) {
    fd.reset();
    ::unlink(path.c_str());
    return {};
  }
  return fd;
}

// A short line on a fresh connection, whose socket has room for it.
void sendLine(int fd, std::string_view line) {
  [[maybe_unused]] ssize_t n = ::send(fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace

std::unique_ptr<WatchServer> WatchServer::open(int node) {
  if (::mkdir(kWatchFolder, 0700) != 0 && errno != EEXIST) return nullptr;
  UniqueFd lock = openLock(node);
  if (!lock) return nullptr;
  std::string path = watchSocketPath(node);
  UniqueFd fd = listenAt(path);
  if (!fd) return nullptr;
  return std::unique_ptr<WatchServer>(
      new WatchServer(std::move(fd), std::move(lock), std::move(path)));
}

WatchServer::WatchServer(UniqueFd listenFd, UniqueFd lockFd, std::string path)
    : listenFd_(std::move(listenFd)), lockFd_(std::move(lockFd)), path_(std::move(path)) {}

WatchServer::~WatchServer() {
  for (Connection& c : connections_) close(c);
  listenFd_.reset();
  ::unlink(path_.c_str());
  lockFd_.reset();  // the lock goes last: until then the socket is this door's
}

void WatchServer::refuseKey(std::string key, std::string notice) {
  refusedKey_ = std::move(key);
  refusedNotice_ = std::move(notice);
}

void WatchServer::output(std::string_view bytes) {
  for (Connection& c : connections_) {
    if (c.watching && !c.behind) send(c, bytes);
  }
}

std::string WatchServer::readKey() {
  service();
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void WatchServer::addPollFds(std::vector<pollfd>& fds) const {
  fds.push_back({listenFd_.get(), POLLIN, 0});
  for (const Connection& c : connections_) {
    if (!c.fd) continue;
    const bool waitsForRoom = !c.pending.empty() || c.behind;
    fds.push_back({c.fd.get(), static_cast<short>(POLLIN | (waitsForRoom ? POLLOUT : 0)), 0});
  }
}

void WatchServer::repaintAll() {
  for (Connection& c : connections_) {
    if (!c.watching) continue;
    c.pending.clear();
    c.behind = true;
    flush(c);
  }
}

std::size_t WatchServer::watcherCount() const {
  return static_cast<std::size_t>(std::count_if(connections_.begin(), connections_.end(),
                                                [](const Connection& c) { return c.watching; }));
}

void WatchServer::service() {
  std::vector<pollfd> fds;
  addPollFds(fds);
  if (::poll(fds.data(), fds.size(), 0) <= 0) return;
  if (fds[0].revents & POLLIN) acceptAll();
  // fds[1..] are the connections that were open before accepting, in order.
  std::size_t at = 1;
  const std::size_t before = fds.size() - 1;
  for (std::size_t i = 0; i < connections_.size() && at <= before; ++i) {
    Connection& c = connections_[i];
    if (!c.fd) continue;
    const short revents = fds[at++].revents;
    if (revents & (POLLIN | POLLHUP | POLLERR)) readFrom(c);
    if (c.fd && (revents & POLLOUT)) flush(c);
  }
  std::erase_if(connections_, [](const Connection& c) { return !c.fd; });
}

void WatchServer::acceptAll() {
  for (;;) {
    UniqueFd fd(::accept4(listenFd_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!fd) {
      if (errno == EINTR) continue;
      return;
    }
    if (connections_.size() >= kMaxConnections) continue;  // closed at once
    Connection c;
    c.fd = std::move(fd);
    connections_.push_back(std::move(c));
  }
}

void WatchServer::readFrom(Connection& c) {
  char buf[512];
  for (;;) {
    const ssize_t n = ::read(c.fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      close(c);  // gone, at any moment: nothing of the door depends on it
      return;
    }
    for (ssize_t i = 0; i < n && c.fd; ++i) {
      const char byte = buf[i];
      if (!c.watching) {
        request(c, byte);
      } else if (c.extended) {
        c.extended = false;
        key(c, std::string{'\0', byte});
      } else if (byte == '\0') {
        c.extended = true;
      } else {
        key(c, std::string(1, byte));
      }
    }
  }
}

void WatchServer::request(Connection& c, char byte) {
  c.request.push_back(byte);
  if (byte != '\n') {
    if (c.request.size() > kMaxRequest) {
      sendLine(c.fd.get(), kUnknownRequest);
      close(c);
    }
    return;
  }
  // Refused once its request is read, so that the refusal reaches it: a connection closed with
  // bytes unread would reset the peer's side before it could read the line.
  if (!peerIsOwnerOrRoot(c.fd.get())) {
    sendLine(c.fd.get(), kRefusedPeer);
    close(c);
  } else if (c.request == kWatchRequest) {
    c.watching = true;
    send(c, kWatchAccepted);
    if (paint_) send(c, paint_());
  } else if (c.request == kStatusRequest) {
    sendLine(c.fd.get(), (status_ ? status_() : std::string()) + "\n");
    close(c);
  } else {
    sendLine(c.fd.get(), kUnknownRequest);
    close(c);
  }
}

void WatchServer::key(Connection& c, std::string key) {
  if (c.repaintAtKey) {
    c.repaintAtKey = false;
    c.pending.clear();
    c.behind = true;
    flush(c);
  }
  if (!refusedKey_.empty() && key == refusedKey_) {
    send(c, refusedNotice_);
    c.repaintAtKey = true;
    return;
  }
  if (keys_.size() < kMaxKeys) keys_.push_back(std::move(key));
}

void WatchServer::send(Connection& c, std::string_view bytes) {
  if (!c.fd || c.behind) return;
  c.pending.append(bytes);
  flush(c);
}

void WatchServer::flush(Connection& c) {
  if (!c.fd) return;
  if (c.behind && c.pending.empty()) {
    c.behind = false;
    if (paint_) c.pending = paint_();
  }
  while (!c.pending.empty()) {
    const ssize_t n =
        ::send(c.fd.get(), c.pending.data(), c.pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      c.pending.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    close(c);
    return;
  }
  // Never waited for: what it cannot take is dropped, and it is painted whole once it reads.
  if (c.pending.size() > kMaxPending) {
    c.pending.clear();
    c.behind = true;
  }
}

void WatchServer::close(Connection& c) {
  if (!c.fd) return;
  c.fd.reset();
  c.watching = false;
}

}  // namespace qz::platform
