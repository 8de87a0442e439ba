#include "game/watch_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_terminal.h"
#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/terminal_mode.h"
#include "platform/watch_socket.h"

namespace qz::game {

namespace {

// The key that detaches; no sysop key, so it never reaches the door.
constexpr char kDetachKey = 0x1d;  // Ctrl-]
constexpr int kAnswerMillis = 2000;
// What the terminal gets back at the end: the whole screen as scroll region, plain colours, the
// cursor visible, below the console's 25 rows.
constexpr char kResetBytes[] = "\x1b[r\x1b[0m\x1b[?25h\x1b[25;1H\r\n";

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
  int node;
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

// The visits whose door answers its socket; a refusal stops with its reason.
std::vector<Visit> runningVisits(std::string& refusal) {
  std::vector<Visit> visits;
  for (int node : platform::offeredNodes()) {
    std::string why;
    const int fd = platform::connectToNode(node, why);
    if (fd < 0) {
      // A socket a killed door left behind is no visit; a refusal is the sysop's to read.
      if (why.find("not active") == std::string::npos) refusal = why;
      continue;
    }
    Visit visit{node, {}};
    writeAll(fd, platform::kStatusRequest);
    if (std::optional<std::string> line = readLine(fd, kAnswerMillis)) {
      if (line->rfind("qzlotto: ", 0) == 0) {
        refusal = line->substr(9);
        ::close(fd);
        continue;
      }
      visit.fields = splitTabs(*line);
    }
    ::close(fd);
    visits.push_back(std::move(visit));
  }
  return visits;
}

std::string field(const Visit& v, std::size_t i) {
  return i < v.fields.size() ? v.fields[i] : "";
}

void printVisits(std::FILE* out, const std::vector<Visit>& visits) {
  std::fprintf(out, "%-5s %-25s %5s %5s  %-14s %6s\n", "Node", "Caller", "In", "Left", "Waits at",
               "Idle");
  for (const Visit& v : visits) {
    if (v.fields.size() < 6) {
      // Busy past the wait (the sysop's shell runs, or a pause): it answers later.
      std::fprintf(out, "%-5d %-25s\n", v.node, "(busy, no answer)");
      continue;
    }
    std::fprintf(out, "%-5s %-25.25s %5s %5s  %-14s %6s\n", field(v, 0).c_str(),
                 field(v, 1).c_str(), field(v, 2).c_str(), field(v, 3).c_str(), field(v, 4).c_str(),
                 field(v, 5).c_str());
  }
}

// The node to watch when none was named: the one running, or the sysop's pick.
int chooseNode() {
  std::string refusal;
  const std::vector<Visit> visits = runningVisits(refusal);
  if (visits.empty()) {
    complain(refusal.empty() ? "no node is active in this game directory" : refusal);
    return 0;
  }
  if (visits.size() == 1) return visits.front().node;
  printVisits(stdout, visits);
  std::fputs("Watch which node? ", stdout);
  std::fflush(stdout);
  std::string answer;
  if (!std::getline(std::cin, answer)) return 0;
  try {
    return std::stoi(answer);
  } catch (const std::exception&) {
    complain("no such node: " + answer);
    return 0;
  }
}

// The console's bytes (UTF-8) for a terminal without UTF-8: the PC's own bytes, controls kept,
// a glyph of a control byte as its look-alike. A character split between reads is completed by
// the next one.
class PcBytes {
 public:
  std::string convert(std::string_view utf8) {
    std::string out;
    for (char ch : utf8) {
      const auto b = static_cast<unsigned char>(ch);
      if (need_ == 0) {
        if (b < 0x80) {
          out.push_back(ch);
          continue;
        }
        need_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
        glyph_ = b & (0x3F >> need_);
        continue;
      }
      glyph_ = (glyph_ << 6) | (b & 0x3F);
      if (--need_ > 0) continue;
      const int pc = platform::cp437FromGlyph(glyph_);
      if (pc < 0) {
        out.push_back('?');
      } else if (pc < 32) {
        const char control = static_cast<char>(pc);
        out += platform::cp437GlyphsToBytes(std::string_view(&control, 1));
      } else {
        out.push_back(static_cast<char>(pc));
      }
    }
    return out;
  }

 private:
  int need_ = 0;
  char32_t glyph_ = 0;
};

// A key as the door reads it from a watcher: one byte, or NUL and the scan code (a NUL key as
// two NULs).
std::string keyBytes(const std::string& key) {
  if (key.size() == 1 && key[0] == '\0') return std::string(2, '\0');
  return key;
}

class Attachment {
 public:
  Attachment(int socket, int node) : socket_(socket), node_(node) {}
  ~Attachment() { ::close(socket_); }

  int run() {
    struct sigaction action {};
    action.sa_handler = noteStop;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGHUP, SIGTERM, SIGINT}) ::sigaction(sig, &action, nullptr);
    if (!mode_.enterRaw(0)) {
      complain("WATCH needs a terminal");
      return 1;
    }
    const bool utf8 = platform::localeIsUtf8();
    std::string ended;
    while (stopSignal == 0 && ended.empty()) {
      pollfd fds[2] = {{0, POLLIN, 0}, {socket_, POLLIN, 0}};
      const int ready =
          ::poll(fds, 2, decoder_.pending() ? platform::KeyDecoder::kEscapeWaitMillis : -1);
      if (ready < 0) continue;  // a signal: the loop's test looks
      if (ready == 0) decoder_.timeout();
      if (fds[1].revents != 0 && !fromDoor(utf8))
        ended = "the visit on node " + std::to_string(node_) + " has ended";
      if (fds[0].revents & POLLIN) readKeys();
      if (fds[0].revents & (POLLHUP | POLLERR)) break;
      if (!sendKeys()) break;
    }
    writeAll(1, kResetBytes);
    mode_.restore();
    if (!ended.empty()) std::fprintf(stderr, "qzlotto: %s\n", ended.c_str());
    return 0;
  }

 private:
  bool fromDoor(bool utf8) {
    char buf[16384];
    const ssize_t n = ::read(socket_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) return false;
    const std::string_view bytes(buf, static_cast<std::size_t>(n));
    writeAll(1, utf8 ? std::string(bytes) : pcBytes_.convert(bytes));
    return true;
  }

  void readKeys() {
    unsigned char buf[256];
    const ssize_t n = ::read(0, buf, sizeof buf);
    for (ssize_t i = 0; i < n; ++i) decoder_.feed(buf[i]);
  }

  // False once the sysop detached.
  bool sendKeys() {
    while (decoder_.hasKey()) {
      const std::string key = decoder_.nextKey();
      if (key.size() == 1 && key[0] == kDetachKey) return false;
      writeAll(socket_, keyBytes(key));
    }
    return true;
  }

  int socket_;
  int node_;
  platform::TerminalMode mode_;
  platform::KeyDecoder decoder_;
  PcBytes pcBytes_;
};

}  // namespace

int watchConsole(int node) {
  ::signal(SIGPIPE, SIG_IGN);  // a door that refuses closes the connection at once
  if (!::isatty(0) || !::isatty(1)) {
    complain("WATCH needs a terminal");
    return 1;
  }
  if (node == 0) node = chooseNode();
  if (node <= 0) return 1;
  std::string why;
  const int fd = platform::connectToNode(node, why);
  if (fd < 0) {
    complain(why);
    return 1;
  }
  Attachment attachment(fd, node);
  writeAll(fd, platform::kWatchRequest);  // a refusal is read all the same
  const std::optional<std::string> first = readLine(fd, kAnswerMillis);
  if (!first || *first + "\n" != platform::kWatchAccepted) {
    if (first && first->rfind("qzlotto: ", 0) == 0) {
      std::fprintf(stderr, "%s\n", first->c_str());
    } else {
      complain("node " + std::to_string(node) + " did not answer");
    }
    return 1;
  }
  return attachment.run();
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

}  // namespace qz::game
