// tickets.dat: the day's tickets, one field line each, in the order they were bought.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "storage/bounded_line_reader.h"

namespace qz::platform {
class GameLock;
}

namespace qz::gamedata {

struct TicketRecord {
  std::string playerName;
  std::array<float, 10> numbers{};
};

// The record that marks the end of the day's tickets; a line that reads as it is no ticket.
TicketRecord sentinelTicket();

// The longest line that can be a ticket; a longer one is a bad line, read in pieces.
inline constexpr std::size_t kLongestTicketLine = 4096;

// The field line of a ticket: "NAME",n1,...,n10 and CR LF.
std::string ticketLine(const TicketRecord& ticket);

// A name field and ten number fields, and nothing more.
bool parseTicketLine(std::string_view line, TicketRecord& ticket);
// The same by the general field reads alone. parseTicketLine reads the door's own form faster,
// and tells a door's line with the wrong count of numbers at once, and gives the same for every
// line.
bool parseTicketFields(std::string_view line, TicketRecord& ticket);

// Appends one ticket in one write; takes the game lock around it.
void appendTicket(const TicketRecord& ticket);
// The same, for a caller that already holds the lock.
void appendTicket(const TicketRecord& ticket, const platform::GameLock& held);

// One line of tickets.dat as read; its buffers are reused from line to line.
struct TicketLine {
  std::int64_t lineNumber = 0;  // from 1
  std::string_view line;        // as read, without its line end; holds until the next read
  bool afterCtrlZ = false;      // after the Ctrl-Z that ends the text: set aside, never a ticket
  bool longLine = false;  // longer than kLongestTicketLine: the first piece; nextPiece() the rest
  bool wellFormed = false;
  TicketRecord ticket;  // when wellFormed
  // When the line is in the form the door writes ("NAME" and ten whole numbers), the numbers as
  // integers, so that a check needs no float arithmetic. They equal ticket.numbers.
  bool doorForm = false;
  std::array<std::int32_t, 10> wholeNumbers{};
};

// Streams tickets.dat one line at a time in a buffer of fixed size (storage/bounded_line_reader:
// LF, CR LF or a lone CR end a line; the text ends at its first Ctrl-Z). Blank lines are skipped.
// A missing tickets.dat reads as one without tickets.
class TicketReader {
 public:
  TicketReader();
  // The next line that is not blank; false at the end of the file.
  bool next(TicketLine& read);
  // The next piece of the long line last read; false once it has ended.
  bool nextPiece(std::string_view& piece) { return reader_.nextPiece(piece); }
  // The line that held the Ctrl-Z ending the text, 0 when there was none so far.
  std::int64_t ctrlZLine() const { return reader_.ctrlZLine(); }

 private:
  platform::BoundedLineReader reader_;
};

// Every line of tickets.dat in turn, as TicketReader gives them (a long line by its first piece).
void readTickets(const std::function<void(const TicketLine&)>& each);

// tickets.bad: the lines of tickets.dat that are not tickets, kept unchanged.
inline constexpr const char* kBadTicketsName = "tickets.bad";

}  // namespace qz::gamedata
