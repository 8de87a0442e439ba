// The quick read of the door's own ticket form must agree, line for line, with the general field
// reads, which define what a ticket line is.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qz::gamedata
