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
#include <ctime>

#include "terminal/watch_socket.h"

namespace qz::platform {

namespace {

// Output a watcher may have waiting beyond what its socket holds, before it is dropped.
constexpr std::size_t kMaxPending = 64 * 1024;
constexpr std::size_t kMaxRequest = 32;
// Keys read from one watcher and not yet taken; the rest wait in its socket.
constexpr std::size_t kMaxKeys = 16;
// How long a connection may take to send its request line.
constexpr std::int64_t kRequestMillis = 5000;
// Connections at once, watchers and requests together; one more is closed at once.
constexpr std::size_t kMaxConnections = 32;
constexpr int kBacklog = 8;
constexpr char kRefusedPeer[] =
    "qzlotto: only the account that runs the door (or root) may watch this node\n";
constexpr char kUnknownRequest[] = "qzlotto: unknown request\n";

// Whether `name` in the folder is a socket of this account (without following a link).
bool isOwnSocket(int folder, const std::string& name) {
  struct stat st {};
  return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(st.st_mode) &&
         st.st_uid == ::geteuid();
}

// A lock file in the folder, opened without following a link and without blocking; `create`
// makes it when missing. Only a regular file of this account is taken.
UniqueFd openLockFile(int folder, const std::string& name, bool create) {
  UniqueFd fd(::openat(folder, name.c_str(),
                       O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0),
                       0600));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    return {};
  }
  return fd;
}

// Removes the sockets (and lock files) of visits whose door has gone: nobody holds their lock.
// A door takes its lock before it makes its socket and removes its socket before its lock, so a
// socket whose lock is free is never a live one's.
void removeLeftBehind(int folder) {
  for (const OfferedVisit& visit : offeredVisits(folder)) {
    const std::string lockName = watchLockName(visit);
    UniqueFd lock = openLockFile(folder, lockName, false);
    if (!lock || ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) continue;
    const std::string socketName = watchSocketName(visit);
    if (isOwnSocket(folder, socketName)) ::unlinkat(folder, socketName.c_str(), 0);
    ::unlinkat(folder, lockName.c_str(), 0);
  }
}

// The listening socket `name` in the folder. It is bound through the folder's descriptor where
// /proc gives one a path, else through the folder's name; either way it is looked for in the
// folder afterwards, so a folder swapped meanwhile is never used.
UniqueFd listenIn(int folder, const std::string& name, std::string& why) {
  const std::string viaFd = "/proc/self/fd/" + std::to_string(folder);
  const std::string path =
      (::access(viaFd.c_str(), X_OK) == 0 ? viaFd : std::string(kWatchFolder)) + "/" + name;
  sockaddr_un addr{};
  if (path.size() >= sizeof addr.sun_path) {
    why = path + ": the name is too long for a socket";
    return {};
  }
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  const std::string shown = std::string(kWatchFolder) + "/" + name;
  if (!fd) {
    why = shown + ": " + std::strerror(errno);
    return {};
  }
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    why = shown + ": " + std::strerror(errno);
    return {};
  }
  if (!isOwnSocket(folder, name)) {
    why = std::string(kWatchFolder) + " changed while its socket was made";
    return {};
  }
  // Nobody but this account enters the folder, so the name is still this socket.
  if (::fchmodat(folder, name.c_str(), 0600, 0) != 0 || ::listen(fd.get(), kBacklog) != 0) {
    why = shown + ": " + std::strerror(errno);
    ::unlinkat(folder, name.c_str(), 0);
    return {};
  }
  return fd;
}

// A short line on a fresh connection, whose socket has room for it.
void sendLine(int fd, std::string_view line) {
  [[maybe_unused]] ssize_t n = ::send(fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace

std::int64_t WatchServer::realMillis() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

std::unique_ptr<WatchServer> WatchServer::open(int node, std::string& why, MillisClock nowMillis) {
  why.clear();
  UniqueFd folder = openWatchFolder(why);
  if (!folder) return nullptr;
  removeLeftBehind(folder.get());
  const OfferedVisit visit{node, ::getpid()};
  const std::string lockName = watchLockName(visit);
  UniqueFd lock = openLockFile(folder.get(), lockName, true);
  if (!lock || ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    why = std::string(kWatchFolder) + "/" + lockName + " cannot be taken";
    return nullptr;
  }
  // Holding the lock, a socket of this name is one a killed door of the same process id left;
  // anything else there is not this door's to remove.
  const std::string socketName = watchSocketName(visit);
  UniqueFd fd;
  struct stat st {};
  if (::fstatat(folder.get(), socketName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      isOwnSocket(folder.get(), socketName)) {
    ::unlinkat(folder.get(), socketName.c_str(), 0);
    fd = listenIn(folder.get(), socketName, why);
  } else {
    why = std::string(kWatchFolder) + "/" + socketName + " is not a socket of this account";
  }
  if (!fd) {
    ::unlinkat(folder.get(), lockName.c_str(), 0);
    return nullptr;
  }
  return std::unique_ptr<WatchServer>(new WatchServer(
      std::move(fd), std::move(lock), std::move(folder), visit, std::move(nowMillis)));
}

std::unique_ptr<WatchServer> WatchServer::open(int node, MillisClock nowMillis) {
  std::string why;
  return open(node, why, std::move(nowMillis));
}

WatchServer::WatchServer(UniqueFd listenFd, UniqueFd lockFd, UniqueFd folderFd, OfferedVisit visit,
                         MillisClock nowMillis)
    : listenFd_(std::move(listenFd)),
      lockFd_(std::move(lockFd)),
      folderFd_(std::move(folderFd)),
      visit_(visit),
      nowMillis_(std::move(nowMillis)) {}

WatchServer::~WatchServer() {
  for (Connection& c : connections_) close(c);
  listenFd_.reset();
  ::unlinkat(folderFd_.get(), watchSocketName(visit_).c_str(), 0);
  // The lock goes last: until then the socket is this door's.
  ::unlinkat(folderFd_.get(), watchLockName(visit_).c_str(), 0);
  lockFd_.reset();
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
  const std::size_t count = connections_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Connection& c = connections_[(nextKeyFrom_ + i) % count];
    if (c.keys.empty()) continue;
    nextKeyFrom_ = (nextKeyFrom_ + i + 1) % count;
    std::string key = std::move(c.keys.front());
    c.keys.pop_front();
    return key;
  }
  return {};
}

bool WatchServer::hasKey() const {
  return std::any_of(connections_.begin(), connections_.end(),
                     [](const Connection& c) { return !c.keys.empty(); });
}

void WatchServer::serveStatusOnly() {
  service();
  for (Connection& c : connections_) c.keys.clear();
}

void WatchServer::addPollFds(std::vector<pollfd>& fds) const {
  fds.push_back({listenFd_.get(), POLLIN, 0});
  for (const Connection& c : connections_) {
    if (!c.fd) continue;
    // A watcher whose keys have not been taken is not read: what it types waits in its socket.
    const bool reads = c.keys.size() < kMaxKeys;
    const bool waitsForRoom = !c.pending.empty() || c.behind;
    // Waiting for nothing, it is not polled at all: a hang-up is reported whatever is asked, and
    // one that cannot be read until the keys are taken would wake every wait at once. The slot
    // stays, so that the connections keep their places in the list.
    const int fd = reads || waitsForRoom ? c.fd.get() : -1;
    fds.push_back({fd, static_cast<short>((reads ? POLLIN : 0) | (waitsForRoom ? POLLOUT : 0)), 0});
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
  closeUnfinishedRequests();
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

void WatchServer::closeUnfinishedRequests() {
  const std::int64_t now = nowMillis_();
  for (Connection& c : connections_) {
    if (!c.watching && now - c.openedAt > kRequestMillis) close(c);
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
    c.openedAt = nowMillis_();
    connections_.push_back(std::move(c));
  }
}

void WatchServer::readFrom(Connection& c) {
  char buf[512];
  for (;;) {
    // A request is read a byte at a time, so that nothing past its line is read before there is
    // room for it; keys only as many as there is room for (each byte is one key at most).
    const std::size_t room = !c.watching ? 1 : kMaxKeys - std::min(kMaxKeys, c.keys.size());
    if (room == 0) return;
    const ssize_t n = ::read(c.fd.get(), buf, std::min(room, sizeof buf));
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
  c.keys.push_back(std::move(key));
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
