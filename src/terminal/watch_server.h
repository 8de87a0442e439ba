// The door's side of watching: the visit's listening socket and its connections. A watcher gets
// the whole screen when it attaches and then every byte the console shows; what it types comes
// back as keys. Nothing here ever waits: a watcher that does not read loses what it cannot take
// and gets the whole screen again once it reads. A watcher's keys are read from its socket only
// as fast as the door takes them, a few at a time, so one that types faster than the door reads
// waits in its own socket and never in the door's memory. A connection that has not finished
// its request line within a few seconds is closed, so silent ones cannot hold every place. The
// visit's lock file, held while the door runs, tells a socket left by a killed door from a live
// one.
#pragma once

#include <poll.h>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "system/unique_fd.h"
#include "terminal/watch_socket.h"

namespace qz::platform {

class WatchServer {
 public:
  // Offers node `node`'s console in the current directory, on a socket of this visit's own;
  // nullptr, with the reason in `why` (one line, no newline), when the folder is not fit for it
  // (see openWatchFolder) or the socket cannot be made. Sockets left by doors that were killed
  // are removed. `nowMillis` is the monotonic clock a request's time limit is measured on.
  using MillisClock = std::function<std::int64_t()>;
  static std::unique_ptr<WatchServer> open(int node, std::string& why,
                                           MillisClock nowMillis = realMillis);
  static std::unique_ptr<WatchServer> open(int node, MillisClock nowMillis = realMillis);
  static std::int64_t realMillis();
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
  bool hasKey() const;
  // The same without giving a key: while the door waits without reading keys (a pause, the idle
  // line's refresh), requests are answered and keys kept for readKey.
  void serve() { service(); }
  // The same while the door cannot take keys (the sysop's shell runs): connections and status
  // requests are served, keys typed meanwhile are dropped.
  void serveStatusOnly();
  // What to wake on: the listening socket, every connection, and the room to write of a
  // watcher that is behind.
  void addPollFds(std::vector<pollfd>& fds) const;
  // Every watcher gets the whole screen again (the screen under them was replaced).
  void repaintAll();
  std::size_t watcherCount() const;

 private:
  struct Connection {
    UniqueFd fd;
    bool watching = false;         // past its request line
    std::string request;           // the request line so far
    std::string pending;           // output it has not taken yet
    bool behind = false;           // missed output: the whole screen once it has room
    bool repaintAtKey = false;     // a notice covers part of its screen
    bool extended = false;         // a NUL came: its scan code follows
    std::int64_t openedAt = 0;     // when it was accepted, for its request's time limit
    std::deque<std::string> keys;  // typed and not yet taken; a few at most
  };

  WatchServer(UniqueFd listenFd, UniqueFd lockFd, UniqueFd folderFd, OfferedVisit visit,
              MillisClock nowMillis);
  void closeUnfinishedRequests();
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
  UniqueFd folderFd_;  // .qzwatch, as checked when the console was offered
  OfferedVisit visit_;
  MillisClock nowMillis_;
  std::vector<Connection> connections_;
  std::size_t nextKeyFrom_ = 0;  // the watcher whose key is taken next, in turn
  std::function<std::string()> status_;
  std::function<std::string()> paint_;
  std::string refusedKey_;
  std::string refusedNotice_;
};

}  // namespace qz::platform
