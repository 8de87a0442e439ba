// What the nightly run does with a tickets.dat that is not all tickets: every line that is not
// a ticket is kept, unchanged, in tickets.bad (a line of any length, in bounded memory), and so is
// every line after a Ctrl-Z, with a warning; the local screen names the first 20 bad lines and
// counts the rest; a lone CR ends a line as CR LF does.
#include <gtest/gtest.h>

#include <numeric>
#include <sstream>

#include "nightly_process.h"

namespace qz::test {
namespace {

const std::string kFixtures = std::string(QZ_FIXTURES) + "/nightly/";
const std::string kTicket = "\"ANN\",3,14,15,22,35,41,1,2,4,49";

float ticketsCounted(const TempDir& dir) {
  std::istringstream counts(dir.read("lnumw.dat"));
  float total = 0;
  for (float count = 0; counts >> count;) total += count;
  return total;
}

TEST(NightlyTicketsBad, EveryBadLineKeptTheFirstTwentyNamedTheRestCounted) {
  TempDir dir;
  copyFiles(kFixtures + "no_tickets/before", dir.path());
  std::string tickets = kTicket + "\r" + kTicket + "\r\n";  // a lone CR, then CR LF
  std::string bad;
  for (int i = 1; i <= 24; ++i) {
    tickets += "\"BAD " + std::to_string(i) + "\",1,2\r\n";
    bad += "\"BAD " + std::to_string(i) + "\",1,2\r\n";
  }
  const std::string longLine(6000, '7');
  tickets += longLine + "\n" + kTicket + "\r\n";
  bad += longLine + "\r\n";
  tickets += std::string("\x1a") + kTicket + "\r\nSAUCE00 art\r\n\x1a";
  dir.write("tickets.dat", tickets);
  dir.write("tickets.bad", "from an earlier night\r\n");
  ProcessResult run = runQzlotto("LOTTO");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.read("tickets.bad"),
            "from an earlier night\r\n" + bad + kTicket + "\r\nSAUCE00 art\r\n");
  EXPECT_EQ(ticketsCounted(dir), 3);
  std::string named;
  for (int line = 3; line <= 22; ++line) {
    named +=
        "Line " + std::to_string(line) + " of tickets.dat is not a ticket: kept in tickets.bad\n";
  }
  EXPECT_NE(run.out.find("Checking LOTTO tickets for winner(s)....\n" + named +
                         "Lines after the Ctrl-Z in line 29 of tickets.dat: kept in tickets.bad\n"
                         "5 more lines of tickets.dat are not tickets: kept in tickets.bad\n"
                         "Total winning tickets:"),
            std::string::npos)
      << run.out;
  EXPECT_FALSE(dir.exists("tickets.dat"));
}

// A tickets.dat of one line of 20 MB: kept whole in tickets.bad, and the night goes on.
TEST(NightlyTicketsBad, AHugeLineIsKeptWhole) {
  TempDir dir;
  copyFiles(kFixtures + "winners/before", dir.path());
  const std::string huge(20 << 20, 'x');
  dir.write("tickets.dat", kTicket + "\r\n" + huge);
  ProcessResult run = runQzlotto("LOTTO");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(dir.read("tickets.bad") == huge + "\r\n");
  EXPECT_EQ(ticketsCounted(dir), 1);
}

}  // namespace
}  // namespace qz::test
