// The quick read of the door's own ticket form must agree, line for line, with the general field
// reads, which define what a ticket line is.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "gamedata/tickets.h"
#include "support/temp_dir.h"

namespace qz::gamedata {
namespace {

// Lines of the door's form with numbers of 1 to 10 digits and names of any length, and the same
// lines with one byte changed, dropped or added.
std::vector<std::string> sampleLines() {
  std::mt19937 random(7);
  auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::string names[] = {"", "A", "CALLER 12", "DOE, JOHN", "A VERY LONG NAME OF A CALLER"};
  const char bytes[] = {',', '"', ' ', 'x', '-', '.', '0', '9', '\t'};
  std::vector<std::string> lines;
  for (int i = 0; i < 20000; ++i) {
    const int longest = 1 + (i % 4 == 0 ? below(10) : below(2));
    std::string line = "\"" + names[below(5)] + "\"";
    for (int n = 0; n < 10; ++n) {
      line += ',';
      const int digits = 1 + below(longest);
      for (int d = 0; d < digits; ++d) line += static_cast<char>('0' + below(10));
    }
    if (i % 2 == 1) {
      const auto at = static_cast<std::size_t>(below(static_cast<int>(line.size())));
      switch (below(3)) {
        case 0:
          line[at] = bytes[below(9)];
          break;
        case 1:
          line.erase(at, 1);
          break;
        default:
          line.insert(at, 1, bytes[below(9)]);
      }
    }
    lines.push_back(line);
  }
  return lines;
}

TEST(TicketParse, AgreesWithTheFieldReadsOnEveryLine) {
  for (const std::string& line : sampleLines()) {
    TicketRecord quick;
    TicketRecord fields;
    const bool wellFormed = parseTicketFields(line, fields);
    ASSERT_EQ(parseTicketLine(line, quick), wellFormed) << line;
    if (!wellFormed) continue;
    EXPECT_EQ(quick.playerName, fields.playerName) << line;
    EXPECT_EQ(quick.numbers, fields.numbers) << line;
  }
}

TEST(TicketParse, TheReaderGivesTheDoorFormAsWholeNumbersToo) {
  test::TempDir dir;
  std::string file;
  const std::vector<std::string> lines = sampleLines();
  for (const std::string& line : lines) file += line + "\r\n";
  dir.write("tickets.dat", file);
  TicketReader reader;
  TicketLine read;
  std::size_t doorForm = 0;
  while (reader.next(read)) {
    const std::string& line = lines.at(static_cast<std::size_t>(read.lineNumber - 1));
    ASSERT_EQ(read.line, line);
    TicketRecord fields;
    ASSERT_EQ(read.wellFormed, parseTicketFields(line, fields)) << line;
    if (!read.doorForm) continue;
    ++doorForm;
    ASSERT_TRUE(read.wellFormed) << line;
    for (std::size_t i = 0; i < fields.numbers.size(); ++i) {
      EXPECT_EQ(static_cast<float>(read.wholeNumbers[i]), fields.numbers[i]) << line;
    }
  }
  EXPECT_GT(doorForm, lines.size() / 3);
}

// Whatever tickets.dat holds, each line comes once: a ticket, a bad line (a long one in pieces,
// never held whole), or a line set aside after the Ctrl-Z that ends the text. A lone CR ends a
// line as CR LF does; blank lines are no lines.
TEST(TicketRead, LinesAfterACtrlZLongLinesAndLoneCRs) {
  test::TempDir dir;
  const std::string ticket = "\"A\",1,2,3,4,5,6,7,8,9,10";
  const std::string longLine(kLongestTicketLine + 1, '9');
  dir.write("tickets.dat", ticket + "\r" + ticket + "\r\n  \r\n" + longLine + "\n" + ticket +
                               "\x1a" + ticket + "\r\n\r\nSAUCE00\x1a\x1a");
  std::vector<std::string> seen;
  TicketReader reader;
  TicketLine read;
  while (reader.next(read)) {
    std::string line(read.line);
    std::string_view piece;
    while (read.longLine && reader.nextPiece(piece)) line += piece;
    seen.push_back(std::to_string(read.lineNumber) + (read.wellFormed ? " ticket" : "") +
                   (read.afterCtrlZ ? " set aside" : "") + (read.longLine ? " long" : "") + " " +
                   std::to_string(line.size()));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1 ticket 24", "2 ticket 24", "4 long 4097",
                                            "5 ticket 24", "6 set aside 24", "8 set aside 9"}));
  EXPECT_EQ(reader.ctrlZLine(), 5);
  std::filesystem::remove(dir.file("tickets.dat"));
  TicketReader none;  // no tickets.dat: no tickets
  EXPECT_FALSE(none.next(read));
}

}  // namespace
}  // namespace qz::gamedata
