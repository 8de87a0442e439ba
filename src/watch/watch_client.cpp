#include "watch/watch_client.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/console_terminal.h"
#include "terminal/cp437.h"
#include "terminal/terminal_text.h"
#include "terminal/watch_socket.h"

namespace qz::watch {

namespace {

// The key that detaches; no sysop key, so it never reaches the door.
constexpr char kDetachKey = 0x1d;  // Ctrl-]
constexpr int kAnswerMillis = 2000;
// How the door's line of refusal starts.
constexpr char kRefusalStart[] = "qzlotto: ";

// Process-wide: set by the signal handler, which reaches nothing but globals.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void noteStop(int sig) {
  stopSignal = sig;
}

void complain(const std::string& line) {
  platform::reportProblem(line);
}

// Whoever can write to the game directory could put a listener of their own in the door's
// place: a door is the game directory's owner's, or root's, and nothing else is sent a key or
// shown.
bool listenerIsTrusted(int fd, int node, std::string& why) {
  ucred cred{};
  socklen_t size = sizeof cred;
  struct stat game {};
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || ::stat(".", &game) != 0) {
    why = "node " + std::to_string(node) + ": " + std::strerror(errno);
    return false;
  }
  if (cred.uid == 0 || cred.uid == game.st_uid) return true;
  why = "node " + std::to_string(node) + ": its socket is held by account " +
        std::to_string(cred.uid) +
        ", neither the game directory's owner nor root: nothing is sent to it or shown";
  return false;
}

// A connection to a visit's door when its listener is to be trusted.
platform::UniqueFd connectToDoor(const platform::OfferedVisit& visit, std::string& why) {
  platform::UniqueFd fd = platform::connectToVisit(visit, why);
  if (fd && !listenerIsTrusted(fd.get(), visit.node, why)) return {};
  return fd;
}

// Why the visits cannot be looked at from this account: the socket folder is another's. Empty
// when it can be read (or there is none: no visit has run here).
std::string folderRefusal() {
  DIR* dir = ::opendir(platform::kWatchFolder);
  if (dir != nullptr) {
    ::closedir(dir);
    return {};
  }
  if (errno == ENOENT) return {};
  if (errno == EACCES || errno == EPERM) {
    return std::string(
               "the visits in this game directory can be listed and watched only by the "
               "account that runs their doors (or root): ") +
           platform::kWatchFolder + " is not readable";
  }
  return std::string(platform::kWatchFolder) + ": " + std::strerror(errno);
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads one line (without its newline) within `millis`; nullopt when none came whole.
std::optional<std::string> readLine(int fd, int millis) {
  std::string line;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, millis) <= 0) return std::nullopt;
    char c;
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
    if (c == '\n') return line;
    line.push_back(c);
  }
}

struct Visit {
  platform::OfferedVisit at;
  std::vector<std::string> fields;  // empty: the door did not answer
};

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) {
    fields.push_back(line.substr(at, tab - at));
  }
  fields.push_back(line.substr(at));
  return fields;
}

// The visits on node `node` (0: on every node) whose door answers its socket; a refusal stops
// with its reason.
std::vector<Visit> runningVisits(std::string& refusal, int node = 0) {
  std::vector<Visit> visits;
  // The folder is the door's account's alone: another account cannot even list its sockets.
  refusal = node != 0 ? platform::unlistedReason(node) : folderRefusal();
  if (!refusal.empty()) return visits;
  for (const platform::OfferedVisit& at : platform::offeredVisits()) {
    if (node != 0 && at.node != node) continue;
    std::string why;
    const platform::UniqueFd fd = connectToDoor(at, why);
    if (!fd) {
      // A socket a killed door left behind is no visit; a refusal is the sysop's to read.
      if (why.find("not active") == std::string::npos) refusal = why;
      continue;
    }
    Visit visit{at, {}};
    writeAll(fd.get(), platform::kStatusRequest);
    if (std::optional<std::string> line = readLine(fd.get(), kAnswerMillis)) {
      if (line->rfind(kRefusalStart, 0) == 0) {
        refusal = line->substr(sizeof kRefusalStart - 1);
        continue;
      }
      visit.fields = splitTabs(*line);
    }
    visits.push_back(std::move(visit));
  }
  return visits;
}

std::string field(const Visit& v, std::size_t i) {
  return i < v.fields.size() ? v.fields[i] : "";
}

std::size_t visitsOnNode(const std::vector<Visit>& visits, int node) {
  return static_cast<std::size_t>(std::count_if(visits.begin(), visits.end(),
                                                [&](const Visit& v) { return v.at.node == node; }));
}

// The node as the list shows it and WATCH's question takes it: its number, and the process of
// its door when more than one visit claims that number.
std::string visitName(const std::vector<Visit>& visits, const Visit& v) {
  const std::string node = std::to_string(v.at.node);
  return visitsOnNode(visits, v.at.node) > 1 ? node + ":" + std::to_string(v.at.pid) : node;
}

// A field as the door sent it, made safe and cut or filled to `width` columns; on the right
// of them when `right`.
std::string column(const std::string& text, std::size_t width, bool right = false) {
  std::string cut = platform::fitColumns(platform::terminalText(text), width);
  if (right) {
    const std::size_t end = cut.find_last_not_of(' ') + 1;  // 0 when all blank
    cut = std::string(cut.size() - end, ' ') + cut.substr(0, end);
  }
  return cut;
}

void printVisits(std::FILE* out, const std::vector<Visit>& visits) {
  // The node column is as wide as its widest entry (node:process ones among them).
  int width = 5;
  for (const Visit& v : visits) {
    width = std::max(width, static_cast<int>(visitName(visits, v).size()));
  }
  std::fprintf(out, "%-*s %-25s %5s %5s  %-14s %6s\n", width, "Node", "Caller", "In", "Left",
               "Waits at", "Idle");
  for (const Visit& v : visits) {
    const std::string name = visitName(visits, v);
    if (v.fields.size() < 6) {
      // Busy past the wait (the sysop's shell runs, or a pause): it answers later.
      std::fprintf(out, "%-*s %-25s\n", width, name.c_str(), "(busy, no answer)");
      continue;
    }
    const std::string line = column(name, static_cast<std::size_t>(width)) + " " +
                             column(field(v, 1), 25) + " " + column(field(v, 2), 5, true) + " " +
                             column(field(v, 3), 5, true) + "  " + column(field(v, 4), 14) + " " +
                             column(field(v, 5), 6, true);
    std::fprintf(out, "%s\n", line.c_str());
  }
  for (std::size_t i = 0; i < visits.size(); ++i) {
    const int node = visits[i].at.node;
    const std::size_t count = visitsOnNode(visits, node);
    if (count > 1 && (i == 0 || visits[i - 1].at.node != node)) {
      std::fprintf(out, "Node %d is claimed by %zu visits; each is shown as node:process.\n", node,
                   count);
    }
  }
}

// The visit an answer names among those listed: "N:PID", or "N" for the one visit on node N.
std::optional<platform::OfferedVisit> visitNamed(const std::vector<Visit>& visits,
                                                 const std::string& answer) {
  for (const Visit& v : visits) {
    if (visitName(visits, v) == answer) return v.at;
  }
  return std::nullopt;
}

// The visit to watch: the one running on node `node` (0: on any node), or the sysop's pick.
std::optional<platform::OfferedVisit> chooseVisit(int node) {
  std::vector<platform::OfferedVisit> sockets = platform::offeredVisits();
  std::erase_if(sockets, [&](const platform::OfferedVisit& at) { return at.node != node; });
  if (node != 0 && sockets.size() == 1) return sockets.front();  // connecting tells the rest
  std::string refusal;
  const std::vector<Visit> visits = runningVisits(refusal, node);
  if (visits.empty()) {
    if (refusal.empty()) {
      refusal = node == 0
                    ? "no node is active in this game directory"
                    : "node " + std::to_string(node) + " is not active in this game directory";
    }
    complain(refusal);
    return std::nullopt;
  }
  if (visits.size() == 1) return visits.front().at;
  printVisits(stdout, visits);
  std::fputs(node == 0 ? "Watch which node? " : "Watch which one (node:process)? ", stdout);
  std::fflush(stdout);
  std::string answer;
  if (!std::getline(std::cin, answer)) return std::nullopt;
  std::optional<platform::OfferedVisit> chosen = visitNamed(visits, answer);
  if (!chosen) complain("no such node: " + answer);
  return chosen;
}

// A key as the door reads it from a watcher: one byte, or NUL and the scan code (a NUL key as
// two NULs).
std::string keyBytes(const std::string& key) {
  if (key.size() == 1 && key[0] == '\0') return std::string(2, '\0');
  return key;
}

// The door's console on this terminal: a console of its own, fed what the door's shadow is fed,
// so that the terminal's size (and its changes) is handled as the door's console handles it,
// and its keys decoded as that console decodes them.
class Attachment {
 public:
  Attachment(platform::UniqueFd socket, int node) : socket_(std::move(socket)), node_(node) {}

  int run() {
    // Each of these ends the watch with the terminal given back; they are let in only while
    // the watch waits, so that none comes between the look at the flag and the wait.
    struct sigaction action {};
    action.sa_handler = noteStop;
    sigemptyset(&action.sa_mask);
    sigset_t stops;
    sigemptyset(&stops);
    for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
      ::sigaction(sig, &action, nullptr);
      sigaddset(&stops, sig);
    }
    sigset_t waiting;
    ::sigprocmask(SIG_BLOCK, &stops, &waiting);
    platform::UniqueFd tty(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!tty) {
      complain("WATCH needs a terminal");
      return 1;
    }
    platform::TerminalConsole console(std::move(tty), platform::localeIsUtf8());
    std::string ended;
    while (stopSignal == 0 && ended.empty()) {
      const auto toDoor = static_cast<short>(POLLIN | (unsent_.empty() ? 0 : POLLOUT));
      pollfd fds[2] = {{socket_.get(), toDoor, 0}, {console.keyboardFd(), POLLIN, 0}};
      if (fds[1].fd < 0) break;  // the terminal has gone
      // A signal (SIGWINCH among them) ends the wait; the key read below takes up a new size.
      if (::ppoll(fds, 2, nullptr, &waiting) > 0 && (fds[0].revents & ~POLLOUT) != 0 &&
          !fromDoor(console)) {
        ended = "the visit on node " + std::to_string(node_) + " has ended";
      }
      if (!sendKeys(console)) break;
    }
    console.restore();
    if (!ended.empty()) complain(ended);
    return 0;
  }

 private:
  bool fromDoor(platform::Console& console) {
    char buf[16384];
    const ssize_t n = ::read(socket_.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) return false;
    held_.append(buf, static_cast<std::size_t>(n));
    // A character split between reads waits for its last bytes.
    const std::size_t whole = platform::completeUtf8Length(held_);
    console.writeUtf8(std::string_view(held_).substr(0, whole));
    held_.erase(0, whole);
    return true;
  }

  // False once the sysop detached. The door takes keys only as fast as it uses them (none while
  // it pauses): what it has no room for waits here, a little of it, so that the terminal is
  // still read and shown, and Ctrl-] and the signals still heard; keys past that are dropped.
  bool sendKeys(platform::Console& console) {
    for (std::string key = console.readKey(); !key.empty(); key = console.readKey()) {
      if (key.size() == 1 && key[0] == kDetachKey) return false;
      if (unsent_.size() < kMostUnsentKeys) unsent_ += keyBytes(key);
    }
    while (!unsent_.empty()) {
      const ssize_t n =
          ::send(socket_.get(), unsent_.data(), unsent_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // no room yet (or gone, which the read side tells)
      unsent_.erase(0, static_cast<std::size_t>(n));
    }
    return true;
  }

  static constexpr std::size_t kMostUnsentKeys = 4096;

  platform::UniqueFd socket_;
  int node_;
  std::string held_;
  std::string unsent_;  // keys the door's socket had no room for yet
};

}  // namespace

int watchConsole(int node) {
  ::signal(SIGPIPE, SIG_IGN);  // a door that refuses closes the connection at once
  if (!::isatty(0) || !::isatty(1)) {
    complain("WATCH needs a terminal");
    return 1;
  }
  const std::optional<platform::OfferedVisit> visit = chooseVisit(node);
  if (!visit) return 1;
  node = visit->node;
  std::string why;
  platform::UniqueFd fd = connectToDoor(*visit, why);
  if (!fd) {
    complain(why);
    return 1;
  }
  writeAll(fd.get(), platform::kWatchRequest);  // a refusal is read all the same
  const std::optional<std::string> first = readLine(fd.get(), kAnswerMillis);
  if (!first || *first + "\n" != platform::kWatchAccepted) {
    if (first && first->rfind(kRefusalStart, 0) == 0) {
      complain(first->substr(sizeof kRefusalStart - 1));
    } else {
      complain("node " + std::to_string(node) + " did not answer");
    }
    return 1;
  }
  return Attachment(std::move(fd), node).run();
}

int listVisits(std::FILE* out) {
  ::signal(SIGPIPE, SIG_IGN);
  std::string refusal;
  const std::vector<Visit> visits = runningVisits(refusal);
  if (visits.empty() && refusal.empty()) {
    std::fputs("No node is active in this game directory.\n", out);
    return 0;
  }
  if (!visits.empty()) printVisits(out, visits);
  if (refusal.empty()) return 0;
  complain(refusal);
  return 1;
}

}  // namespace qz::watch
