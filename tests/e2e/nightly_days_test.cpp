// The nightly run over several nights, and while other nodes sell tickets.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "nightly_process.h"

namespace qz::test {
namespace {

const std::string kFixtures = std::string(QZ_FIXTURES);
const std::string kNotUsedYet = "--=== Not Used Yet ===--";

// Matches the marker anywhere in the file, so a file covering several days still counts as unused
// while one of them holds it.
bool holdsNotUsedYet(const TempDir& dir, const std::string& name) {
  return dir.read(name).find(kNotUsedYet) != std::string::npos;
}

TEST(NightlyDays, SevenDrawingsAfterAResetFillEveryDay) {
  TempDir dir;
  copyFiles(kFixtures + "/utility/fresh/before", dir.path());
  ASSERT_EQ(runQzlotto("UTILITY", "1\n\n4\n").status, 0);
  for (int night = 1; night <= 7; ++night) {
    ProcessResult run = runQzlotto("LOTTO");
    ASSERT_EQ(run.status, 0) << run.err;
    for (int day = 1; day <= 7; ++day) {
      // Day files fill in order, one per drawing: after night 3, 1day.dat to 3day.dat have lost
      // the marker and 4day.dat to 7day.dat still hold it.
      EXPECT_EQ(holdsNotUsedYet(dir, std::to_string(day) + "day.dat"), day > night)
          << "night " << night << ", day " << day;
    }
    EXPECT_EQ(holdsNotUsedYet(dir, "lotto7.dat"), night < 7);
  }
}

// Returns the text before `ending` for each line that closes with it; a line made of `ending`
// alone gives no name.
std::vector<std::string> namesIn(const std::string& text, const std::string& ending) {
  std::vector<std::string> names;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // getline removes only the \n, and a \r left behind would make ends_with fail on CRLF files.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > ending.size() && line.ends_with(ending)) {
      names.push_back(line.substr(0, line.size() - ending.size()));
    }
  }
  return names;
}

// Unlike runProgram, returns without waiting, so the program runs beside the drawings; the caller
// must reap the pid. A failed exec shows up there as exit status 127.
pid_t spawn(const std::string& program, const std::vector<std::string>& args) {
  pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  return pid;
}

// Every ticket another node appends while drawings run is either checked by one of them (each
// ticket matches the winning 21, so a checked one is listed in lnumw.txt) or waits in the new
// tickets.dat; none is lost and none is checked twice.
TEST(NightlyDays, TicketsAppendedDuringTheRunAreCheckedOrKept) {
  TempDir dir;
  copyFiles(kFixtures + "/nightly/no_tickets/before", dir.path());
  const int nodes = 4, perNode = 300;
  std::vector<pid_t> appenders;
  for (int node = 1; node <= nodes; ++node) {
    appenders.push_back(spawn(QZ_TOOL_gamedata_append_tickets,
                              {"NODE" + std::to_string(node), std::to_string(perNode)}));
  }
  // A multiset keeps duplicates, so a ticket checked on two nights shows up twice.
  std::multiset<std::string> checked;
  std::size_t counted = 0;
  for (int night = 0; night < 3; ++night) {
    ProcessResult run = runQzlotto("LOTTO");
    ASSERT_EQ(run.status, 0) << run.err;
    for (auto& name : namesIn(dir.read("lnumw.txt"), " had 1 number guessed correctly!")) {
      checked.insert(name);
    }
    std::istringstream counts(dir.read("lnumw.dat"));
    float count = 0;
    while (counts >> count) counted += static_cast<std::size_t>(count);
  }
  // tickets.dat is read only after every appender has ended; read earlier, it could lack tickets
  // still to be sold.
  for (pid_t pid : appenders) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::multiset<std::string> waiting;
  // A waiting line such as "NODE1 5",21,1,2,3,4,5,6,7,8,9 is cut at its closing quote, and
  // substr(1) then drops the opening one, leaving NODE1 5.
  for (auto& name : namesIn(dir.read("tickets.dat"), "\",21,1,2,3,4,5,6,7,8,9")) {
    waiting.insert(name.substr(1));
  }
  // The totals in lnumw.dat must agree with the names listed in lnumw.txt over the three nights.
  EXPECT_EQ(counted, checked.size());
  std::multiset<std::string> all = checked;
  all.insert(waiting.begin(), waiting.end());
  std::multiset<std::string> appended;
  for (int node = 1; node <= nodes; ++node) {
    for (int i = 1; i <= perNode; ++i)
      appended.insert("NODE" + std::to_string(node) + " " + std::to_string(i));
  }
  // With 4 nodes of 300 tickets, 1200 names must match exactly: a lost ticket leaves one short, a
  // repeated one adds an extra.
  EXPECT_EQ(all, appended);
  // Lines that do not parse as tickets end up in tickets.bad, so its absence shows no append was
  // read half-written.
  EXPECT_FALSE(dir.exists("tickets.bad"));
}

}  // namespace
}  // namespace qz::test
