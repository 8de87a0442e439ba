#include "game/nightly_maintenance.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <numeric>
#include <sstream>

#include "gamedata/match_counts.h"
#include "support/temp_dir.h"
#include "system/clock.h"

namespace qz::game {
namespace {

const std::string kBefore = std::string(QZ_FIXTURES) + "/nightly/winners/before";
const std::string kTicket = "\"JOHN DOE\",3,14,15,22,35,41,1,2,4,49\r\n";
const std::string kLikeSentinel = "\"Nobody\",0,0,0,0,0,0,0,0,0,0\r\n";

// Runs the night on `tickets` and gives how many tickets it checked, as lnumw.dat counts them.
float ticketsChecked(const std::string& tickets) {
  test::TempDir dir;
  for (const auto& entry : std::filesystem::directory_iterator(kBefore)) {
    std::filesystem::copy_file(entry.path(), dir.file(entry.path().filename().string()));
  }
  dir.write("tickets.dat", tickets);
  std::FILE* out = std::fopen("/dev/null", "w");
  std::istringstream in;
  {
    PlainConsole screen(out, false, in, false);
    platform::FakeClock clock({2026, 12, 21, 2, 30, 5});
    nightlyMaintenance(screen, clock);
  }
  std::fclose(out);
  const auto counts = gamedata::loadMatchCounts().counts;
  return std::accumulate(counts.begin(), counts.end(), 0.0f);
}

// The line the run appends last, and any line that reads the same (a killed run's), is no ticket.
TEST(NightlyTickets, ALineThatReadsAsTheSentinelIsNoTicket) {
  struct Case {
    std::string tickets;
    float checked;
  };
  const Case cases[] = {
      {kTicket + kTicket, 2},
      {kTicket + kLikeSentinel + kTicket, 2},
      {kLikeSentinel + kLikeSentinel + kTicket, 1},
      {kTicket + kLikeSentinel, 1},
      {kTicket + kTicket + "\x1a", 2},  // a Ctrl-Z hides the sentinel: the last line is a ticket
      {kTicket + kLikeSentinel + "\x1a", 1},
      {kTicket + "\r\n  \r\n" + kLikeSentinel + "\r\n\x1a", 1},  // blank lines are no lines
  };
  for (const auto& c : cases) EXPECT_EQ(ticketsChecked(c.tickets), c.checked) << c.tickets;
}

}  // namespace
}  // namespace qz::game
