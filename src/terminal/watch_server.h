// The door's side of watching: the node's listening socket and its connections. A watcher gets
// the whole screen when it attaches and then every byte the console shows; what it types comes
// back as keys. Nothing here ever waits: a watcher that does not read loses what it cannot take
// and gets the whole screen again once it reads. The node's lock file, held while the door
// runs, tells a socket left by a killed door from a live one.
#pragma once

#include <poll.h>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "system/unique_fd.h"

namespace qz::platform {

class WatchServer {
 public:
  // Offers node `node`'s console in the current directory; nullptr when the folder or the
  // socket cannot be made or another process holds the node. A socket left behind is replaced.
  static std::unique_ptr<WatchServer> open(int node);
  ~WatchServer();
  WatchServer(const WatchServer&) = delete;
  WatchServer& operator=(const WatchServer&) = delete;

  // The one-line answer to a status request (qzlotto WHO).
  void setStatus(std::function<std::string()> status) { status_ = std::move(status); }
  // The bytes that paint the whole screen as it stands.
  void setPainter(std::function<std::string()> paint) { paint_ = std::move(paint); }
  // A key no watcher may give: it is not passed on, `notice` goes to that watcher's screen, and
  // the watcher's next key repaints it.
  void refuseKey(std::string key, std::string notice);

  // What the console shows, for every watcher.
  void output(std::string_view bytes);
  // Takes what is ready (connections, requests, keys, room to write) without waiting, then gives
  // the oldest key a watcher typed: one character, or NUL and the scan code; "" when none.
  std::string readKey();
  bool hasKey() const { return !keys_.empty(); }
  // The same without giving a key: while the door waits without reading keys (a pause, the idle
  // line's refresh), requests are answered and keys kept for readKey.
  void serve() { service(); }
  // The same while the door cannot take keys (the sysop's shell runs): connections and status
  // requests are served, keys typed meanwhile are dropped.
  void serveStatusOnly() {
    service();
    keys_.clear();
  }
  // What to wake on: the listening socket, every connection, and the room to write of a
  // watcher that is behind.
  void addPollFds(std::vector<pollfd>& fds) const;
  // Every watcher gets the whole screen again (the screen under them was replaced).
  void repaintAll();
  std::size_t watcherCount() const;

 private:
  struct Connection {
    UniqueFd fd;
    bool watching = false;      // past its request line
    std::string request;        // the request line so far
    std::string pending;        // output it has not taken yet
    bool behind = false;        // missed output: the whole screen once it has room
    bool repaintAtKey = false;  // a notice covers part of its screen
    bool extended = false;      // a NUL came: its scan code follows
  };

  WatchServer(UniqueFd listenFd, UniqueFd lockFd, std::string path);
  void service();
  void acceptAll();
  void readFrom(Connection& c);
  void request(Connection& c, char byte);
  void key(Connection& c, std::string key);
  void flush(Connection& c);
  void send(Connection& c, std::string_view bytes);
  void close(Connection& c);

  UniqueFd listenFd_;
  UniqueFd lockFd_;
  std::string path_;
  std::vector<Connection> connections_;
  std::deque<std::string> keys_;
  std::function<std::string()> status_;
  std::function<std::string()> paint_;
  std::string refusedKey_;
  std::string refusedNotice_;
};

}  // namespace qz::platform
