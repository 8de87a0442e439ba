// Many nodes on one game directory: door visits of the real program at once, each caller on a
// socketpair (FD) with a DOOR.SYS and qzlotto.cfg of its node, each buying a few quick picks;
// half quit (their totals are saved), half hang up (the socket closed at the menu, SIGHUP, or
// the socket dropped while the door still writes; they save nothing). A nightly run starts when
// half of the tickets are bought. Afterwards every ticket is counted in that night's results or
// waits in the new tickets.dat, exactly once; every line of the shared files parses; and
// lstats.dat holds the sum of the visits that saved their totals.
//
// QZ_SOAK_NODES (24 unless set) and QZ_SOAK_TICKETS (tickets already bought before the visits,
// 50000 unless set) make a bigger run by hand, for example QZ_SOAK_NODES=200.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "fault_helpers.h"
#include "storage/files.h"
#include "support/game_dir.h"
#include "support/temp_dir.h"

namespace qz::test {
namespace {

using namespace fault;

const std::string kMenu = "\x1b[12;37f";     // the menu's tickets-left field
const std::string kConfirm = "\x1b[19;64f";  // "buy this ticket?"
constexpr int kHigh = 49;
constexpr int kAllowance = 5;

enum class Ending { Quit, CloseAtMenu, HangUpSignal, DropWhileWriting };

const char* endingName(Ending e) {
  switch (e) {
    case Ending::Quit:
      return "quit";
    case Ending::CloseAtMenu:
      return "socket closed at the menu";
    case Ending::HangUpSignal:
      return "SIGHUP at the menu";
    case Ending::DropWhileWriting:
      return "socket dropped while the door writes";
  }
  return "";
}

// One node: its caller, the tickets to buy and how the visit ends.
struct Node {
  int number = 0;
  std::string name;
  Ending ending = Ending::Quit;
  int toBuy = 1;
  pid_t pid = -1;
  std::unique_ptr<SessionEnd> caller;
  // What happened.
  std::vector<Ticket> bought;
  std::string error;
  int status = -1;
};

// The ten numbers of the quick pick on the caller's screen: slots 1-5 in column 37, 6-10 in 53.
Ticket ticketOnScreen(const Node& node) {
  Ticket t;
  t.name = node.name;
  for (int k = 1; k <= 10; ++k) {
    const int row = k <= 5 ? 16 + k : 11 + k;
    const int column = k <= 5 ? 37 : 53;
    t.numbers[static_cast<std::size_t>(k - 1)] =
        std::atoi(node.caller->screen().text(row, column + 1, 3).c_str());
  }
  return t;
}

class Purchases {
 public:
  void add() {
    std::lock_guard<std::mutex> hold(mutex_);
    ++count_;
    changed_.notify_all();
  }
  // Waits until `count` tickets are bought (or a bound that only a hang would reach).
  void await(int count) {
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait_for(hold, std::chrono::seconds(60), [&] { return count_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

// The visit as the caller goes through it; false (with node.error) when the door did not answer.
bool visit(Node& node, Purchases& purchases) {
  SessionEnd& caller = *node.caller;
  auto fail = [&](const std::string& what) {
    node.error =
        what + " not seen; received " + std::to_string(caller.received().size()) + " bytes";
    return false;
  };
  if (!caller.until("Press")) return fail("opening screen");
  caller.settle();
  caller.send("\r");
  if (!caller.until(kMenu)) return fail("menu");
  for (int t = 1; t <= node.toBuy; ++t) {
    caller.settle();
    caller.send("c");
    if (!caller.until(kConfirm)) return fail("quick pick " + std::to_string(t));
    caller.settle();
    const Ticket ticket = ticketOnScreen(node);
    caller.send("y");
    if (!caller.until(kMenu)) return fail("menu after ticket " + std::to_string(t));
    caller.settle();
    const std::string left = caller.screen().text(12, 37, 2);
    if (left != " " + std::to_string(kAllowance - t)) return fail("tickets left " + left);
    node.bought.push_back(ticket);  // the field is drawn after the ticket was appended
    purchases.add();
  }
  switch (node.ending) {
    case Ending::Quit:
      caller.send("q");
      if (!caller.until("Are you sure you want to quit?")) return fail("quit question");
      caller.send("y");
      if (!caller.until("Thank you for using")) return fail("goodbye");
      break;
    case Ending::CloseAtMenu:
      caller.hangUp();
      break;
    case Ending::HangUpSignal:
      ::kill(node.pid, SIGHUP);
      break;
    case Ending::DropWhileWriting:
      caller.send("c");
      caller.hangUp();
      break;
  }
  if (!caller.toEnd()) return fail("end of the line");
  return true;
}

// A game directory for the visits and the drawing, with `tickets` bought already.
std::vector<Ticket> writeGame(const TempDir& dir, int nodes, int tickets) {
  writeGameDirectory(dir);
  for (int day = 1; day <= 7; ++day) {
    dir.write(std::to_string(day) + "day.dat", "--=== Not Used Yet ===--\r\n");
  }
  std::vector<Ticket> before = generateTickets(tickets, kHigh, 5);
  std::string lines;
  for (const Ticket& t : before) lines += ticketLine(t);
  dir.write("tickets.dat", lines);
  for (int n = 1; n <= nodes; ++n) {
    const std::string node = "node" + std::to_string(n);
    std::filesystem::create_directory(dir.file(node));
    dir.write(node + ".cfg", node + "/DOOR.SYS\r\nTest BBS\r\nJane\r\nSysop\r\n");
    dir.write(node + "/DOOR.SYS", doorSysFor("Node " + std::to_string(n) + " Player", "COM1:"));
  }
  return before;
}

std::vector<std::string> linesOf(const TempDir& dir, const std::string& name) {
  return platform::splitTextLines(dir.read(name));
}

bool isTime(std::string_view text) {
  return text.size() == 8 && text[2] == ':' && text[5] == ':';
}

// Tickets by how many winning numbers they hold, and the winners' lines of lnumw.txt they give.
struct Results {
  std::vector<std::int64_t> counts = std::vector<std::int64_t>(7, 0);
  std::multiset<std::string> winnerLines;
};

Results resultsOf(const std::multiset<Ticket>& checked, const std::vector<int>& winning) {
  Results r;
  for (const Ticket& t : checked) {
    const int k = matches(t, winning);
    r.counts[static_cast<std::size_t>(k)] += 1;
    if (k >= 1) r.winnerLines.insert(t.name + winnerText(k));
  }
  return r;
}

TEST(SoakNodes, ManyVisitsAndADrawingLoseNoTicketAndNoTotal) {
  const int nodeCount = envCount("QZ_SOAK_NODES", 24);
  TempDir dir;
  const std::vector<Ticket> before = writeGame(dir, nodeCount, envCount("QZ_SOAK_TICKETS", 50000));
  std::vector<Node> nodes(static_cast<std::size_t>(nodeCount));
  std::vector<std::unique_ptr<ExecArgs>> args;
  int planned = 0;
  for (int n = 1; n <= nodeCount; ++n) {
    Node& node = nodes[static_cast<std::size_t>(n - 1)];
    node.number = n;
    node.name = "NODE " + std::to_string(n) + " PLAYER";
    node.ending = n % 2 == 0 ? Ending::Quit : static_cast<Ending>(1 + (n / 2) % 3);
    node.toBuy = 1 + n % 3;
    planned += node.toBuy;
    args.push_back(std::make_unique<ExecArgs>(
        std::vector<std::string>{QZ_BINARY, "node" + std::to_string(n) + ".cfg", "FD"},
        std::vector<std::string>{"QZLOTTO_CLOCK=2026-12-20 12:00:00"}));
  }
  Purchases purchases;
  std::vector<std::thread> callers;
  for (Node& node : nodes) {
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    node.pid = spawnProgram(*args[static_cast<std::size_t>(node.number - 1)], dir.path(), sv[1],
                            dir.file("node" + std::to_string(node.number) + "/stderr"));
    ::close(sv[1]);
    ASSERT_GT(node.pid, 0);
    node.caller = std::make_unique<SessionEnd>(sv[0], VtermScreen::Charset::Cp437);
    callers.emplace_back([&node, &purchases] {
      if (!visit(node, purchases)) ::kill(node.pid, SIGKILL);
      node.status = waitChild(node.pid, 20000);
    });
  }
  purchases.await(planned / 2);
  const ExecArgs nightly({QZ_BINARY, "LOTTO"},
                         {"QZLOTTO_SEED=3", "QZLOTTO_CLOCK=2026-12-21 00:05:00 frozen"});
  const pid_t drawing = spawnProgram(nightly, dir.path(), -1, dir.file("nightly.err"));
  const int drawingStatus = waitChild(drawing, 60000);
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(exitCode(drawingStatus), 0) << dir.read("nightly.err");

  // Every visit ended normally and wrote its drop file back.
  std::multiset<Ticket> bought(before.begin(), before.end());
  int visitsSaved = 0;
  int ticketsSaved = 0;
  int boughtByNodes = 0;
  for (const Node& node : nodes) {
    SCOPED_TRACE(node.name + ", " + endingName(node.ending));
    EXPECT_EQ(node.error, "");
    EXPECT_EQ(exitCode(node.status), 0);
    const std::string sub = "node" + std::to_string(node.number);
    EXPECT_EQ(dir.read(sub + "/stderr"), "");
    const auto drop = linesOf(dir, sub + "/DOOR.SYS");
    ASSERT_GE(drop.size(), 19u);
    EXPECT_EQ(drop[16], "12-19-26");  // written back
    bought.insert(node.bought.begin(), node.bought.end());
    boughtByNodes += static_cast<int>(node.bought.size());
    if (node.ending == Ending::Quit) {
      visitsSaved += 1;
      ticketsSaved += static_cast<int>(node.bought.size());
    }
  }

  // Each ticket is either checked by the drawing or waiting for the next one, once.
  std::multiset<Ticket> waiting;
  for (const auto& line : linesOf(dir, "tickets.dat")) {
    auto ticket = parseTicket(line, kHigh);
    if (ticket) {
      waiting.insert(*ticket);
    } else {
      ADD_FAILURE() << "tickets.dat line does not parse: " << line;
    }
  }
  std::multiset<Ticket> checked = bought;
  for (const Ticket& t : waiting) {
    auto found = checked.find(t);
    if (found == checked.end()) {
      ADD_FAILURE() << "waiting but never bought, or bought once and kept twice: " << t.name;
    } else {
      checked.erase(found);
    }
  }
  for (const Ticket& t : before) EXPECT_EQ(checked.count(t), bought.count(t)) << "not checked";
  const std::vector<int> winning = numbersOf(linesOf(dir, "lnum.dat").at(0));
  ASSERT_EQ(winning.size(), 6u);
  const Results expected = resultsOf(checked, winning);
  std::vector<std::int64_t> counted;
  for (const auto& line : linesOf(dir, "lnumw.dat")) counted.push_back(std::atoll(line.c_str()));
  EXPECT_EQ(counted, expected.counts);
  std::multiset<std::string> winnerLines;
  for (const auto& line : linesOf(dir, "lnumw.txt")) {
    if (line.ends_with("guessed correctly!")) winnerLines.insert(line);
  }
  EXPECT_TRUE(winnerLines == expected.winnerLines) << "lnumw.txt's winners differ";

  // Every line of the shared files is whole.
  std::map<std::string, int> entries;
  int maintenance = 0;
  for (const auto& line : linesOf(dir, "lotto.log")) {
    const std::size_t on = line.find(" entered door on 12-20-2026 at ");
    if (on != std::string::npos && isTime(std::string_view(line).substr(on + 31))) {
      entries[line.substr(0, on)] += 1;
    } else if (line == "Maintenance run on 12-21-2026 at 00:05:00") {
      maintenance += 1;
    } else {
      ADD_FAILURE() << "lotto.log line does not parse: " << line;
    }
  }
  EXPECT_EQ(maintenance, 1);
  EXPECT_EQ(entries.size(), nodes.size());
  for (const Node& node : nodes) EXPECT_EQ(entries[node.name], 1) << node.name;
  std::map<std::string, int> today;
  for (const auto& line : linesOf(dir, "lptoday.dat")) today[line] += 1;
  for (const auto& [name, count] : today) {
    EXPECT_TRUE(name == "JOHN NOBODY" || entries.count(name)) << "lptoday.dat line: " << name;
    EXPECT_EQ(count, 1) << name;
  }

  // The totals: the stored ones, the visits that saved theirs, and the drawing's big winners.
  const std::int64_t bigWinners = counted.size() == 7 ? counted[4] + counted[5] + counted[6] : 0;
  EXPECT_EQ(dir.read("lstats.dat"), std::to_string(41 + visitsSaved) + "\r\n" +
                                        std::to_string(100 + ticketsSaved) + "\r\n" +
                                        std::to_string(3 + bigWinners) + "\r\n");
  std::cout << nodeCount << " visits (" << visitsSaved << " quit, " << nodeCount - visitsSaved
            << " hung up), " << boughtByNodes << " tickets bought, " << ticketsSaved
            << " of them by callers who quit; " << before.size()
            << " bought before; drawing: " << checked.size() << " checked, " << waiting.size()
            << " waiting; lstats.dat " << 41 + visitsSaved << " visits, " << 100 + ticketsSaved
            << " tickets, " << 3 + bigWinners << " big winners\n";
}

// How many processes wait for the flock on `file` (the lines of /proc/locks marked "->").
int flockWaiters(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return -1;
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  std::ifstream locks("/proc/locks");
  int waiters = 0;
  for (std::string line; std::getline(locks, line);) {
    if (line.find("-> FLOCK") != std::string::npos && line.find(inode) != std::string::npos) {
      ++waiters;
    }
  }
  return waiters;
}

// One caller starting on several nodes at the same moment (two host nodes handed one drop
// file, or a caller dialling in twice). The test holds the game lock until every visit waits
// for it to record the entry, so all of them have looked at lptoday.dat before any records
// anything: one visit enters, the others are turned away as having played today.
TEST(SoakNodes, OneCallerStartingOnManyNodesAtOnceEntersOnce) {
  constexpr int kNodes = 6;
  const std::string kNotice = "Played today already";
  TempDir dir;
  writeGameDirectory(dir);
  dir.write("lot2.dat", kNotice + "\r\n");
  std::vector<std::unique_ptr<ExecArgs>> args;
  for (int n = 1; n <= kNodes; ++n) {
    const std::string node = "node" + std::to_string(n);
    std::filesystem::create_directory(dir.file(node));
    dir.write(node + ".cfg", node + "/DOOR.SYS\r\nTest BBS\r\nJane\r\nSysop\r\n");
    dir.write(node + "/DOOR.SYS", doorSysFor("Ann Lee", "COM1:"));
    args.push_back(std::make_unique<ExecArgs>(
        std::vector<std::string>{QZ_BINARY, node + ".cfg", "FD"},
        std::vector<std::string>{"QZLOTTO_CLOCK=2026-12-20 12:00:00 x20"}));
  }
  const int lock = ::open(dir.file("qzlotto.lck").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  std::atomic<int> entered = 0;
  std::atomic<int> turnedAway = 0;
  std::vector<std::string> errors(kNodes);
  std::vector<std::thread> callers;
  for (int n = 0; n < kNodes; ++n) {
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    const pid_t pid = spawnProgram(*args[static_cast<std::size_t>(n)], dir.path(), sv[1]);
    ::close(sv[1]);
    ASSERT_GT(pid, 0);
    callers.emplace_back([&, n, pid, fd = sv[0]] {
      SessionEnd caller(fd, VtermScreen::Charset::Cp437);
      std::string& error = errors[static_cast<std::size_t>(n)];
      if (!caller.until("Press", 30000)) error = "no first screen";
      caller.settle();
      const bool away = caller.received().find(kNotice) != std::string::npos;
      caller.send("\r");
      if (!away) {
        // In: the visit is counted in lstats.dat when it quits.
        if (!caller.until("\x1b[12;37f")) error = "no menu";
        caller.settle();
        caller.send("q");
        if (!caller.until("Are you sure you want to quit?")) error = "no quit question";
        caller.send("y");
      }
      if (!caller.toEnd()) error = "the door did not end";
      if (exitCode(waitChild(pid, 20000)) != 0) error += " (exit status not 0)";
      (away ? turnedAway : entered) += 1;
    });
  }
  const auto start = SteadyClock::now();
  while (flockWaiters(dir.file("qzlotto.lck")) < kNodes && millisSince(start) < 20000) {
    ::usleep(5000);
  }
  EXPECT_EQ(flockWaiters(dir.file("qzlotto.lck")), kNodes);
  ::close(lock);
  for (auto& caller : callers) caller.join();
  for (const std::string& error : errors) EXPECT_EQ(error, "");
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(turnedAway, kNodes - 1);
  EXPECT_EQ(dir.read("lptoday.dat"), "JOHN NOBODY\r\nANN LEE\r\n");
  EXPECT_EQ(linesOf(dir, "lotto.log").size(), 1u) << dir.read("lotto.log");
  EXPECT_EQ(dir.read("lstats.dat"), "42\r\n100\r\n3\r\n");
}

}  // namespace
}  // namespace qz::test
