#include "watch/watch_client.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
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
#include "terminal/watch_socket.h"

namespace qz::watch {

namespace {

// The key that detaches; no sysop key, so it never reaches the door.
constexpr char kDetachKey = 0x1d;  // Ctrl-]
constexpr int kAnswerMillis = 2000;

// Process-wide: set by the signal handler, which reaches nothing but globals.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void noteStop(int sig) {
  stopSignal = sig;
}

void complain(const std::string& line) {
  std::fprintf(stderr, "qzlotto: %s\n", line.c_str());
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
  refusal = platform::unlistedReason(node);
  if (!refusal.empty()) return visits;
  for (const platform::OfferedVisit& at : platform::offeredVisits()) {
    if (node != 0 && at.node != node) continue;
    std::string why;
    const platform::UniqueFd fd = platform::connectToVisit(at, why);
    if (!fd) {
      // A socket a killed door left behind is no visit; a refusal is the sysop's to read.
      if (why.find("not active") == std::string::npos) refusal = why;
      continue;
    }
    Visit visit{at, {}};
    writeAll(fd.get(), platform::kStatusRequest);
    if (std::optional<std::string> line = readLine(fd.get(), kAnswerMillis)) {
      if (line->rfind("qzlotto: ", 0) == 0) {
        refusal = line->substr(9);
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

// The caller's name as the door spells it (CP437), in 25 columns of this terminal: its glyphs in
// UTF-8 where the locale is, else the bytes with look-alikes for controls.
std::string callerColumn(const std::string& name) {
  std::string cells = name.substr(0, 25);
  cells.resize(25, ' ');
  return platform::localeIsUtf8() ? platform::cp437GlyphsToUtf8(cells)
                                  : platform::cp437GlyphsToBytes(cells);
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
    std::fprintf(out, "%-*s %s %5s %5s  %-14s %6s\n", width, name.c_str(),
                 callerColumn(field(v, 1)).c_str(), field(v, 2).c_str(), field(v, 3).c_str(),
                 field(v, 4).c_str(), field(v, 5).c_str());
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
    struct sigaction action {};
    action.sa_handler = noteStop;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGHUP, SIGTERM}) ::sigaction(sig, &action, nullptr);
    platform::UniqueFd tty(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!tty) {
      complain("WATCH needs a terminal");
      return 1;
    }
    platform::TerminalConsole console(std::move(tty), platform::localeIsUtf8());
    std::string ended;
    while (stopSignal == 0 && ended.empty()) {
      pollfd fds[2] = {{socket_.get(), POLLIN, 0}, {console.keyboardFd(), POLLIN, 0}};
      if (fds[1].fd < 0) break;  // the terminal has gone
      // A signal (SIGWINCH among them) ends the wait; the key read below takes up a new size.
      if (::poll(fds, 2, -1) > 0 && fds[0].revents != 0 && !fromDoor(console)) {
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

  // False once the sysop detached.
  bool sendKeys(platform::Console& console) {
    for (std::string key = console.readKey(); !key.empty(); key = console.readKey()) {
      if (key.size() == 1 && key[0] == kDetachKey) return false;
      writeAll(socket_.get(), keyBytes(key));
    }
    return true;
  }

  platform::UniqueFd socket_;
  int node_;
  std::string held_;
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
  platform::UniqueFd fd = platform::connectToVisit(*visit, why);
  if (!fd) {
    complain(why);
    return 1;
  }
  writeAll(fd.get(), platform::kWatchRequest);  // a refusal is read all the same
  const std::optional<std::string> first = readLine(fd.get(), kAnswerMillis);
  if (!first || *first + "\n" != platform::kWatchAccepted) {
    if (first && first->rfind("qzlotto: ", 0) == 0) {
      std::fprintf(stderr, "%s\n", first->c_str());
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
  if (visits.empty()) {
    if (!refusal.empty()) {
      complain(refusal);
      return 1;
    }
    std::fputs("No node is active in this game directory.\n", out);
    return 0;
  }
  printVisits(out, visits);
  return 0;
}

}  // namespace qz::watch
