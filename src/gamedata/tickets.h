// tickets.dat: the day's tickets, one field line each, in the order they were bought.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace qz::platform {
class GameLock;
}

namespace qz::gamedata {

struct TicketRecord {
  std::string playerName;
  std::array<float, 10> numbers{};
};

// The record the drawing appends before it reads the file.
TicketRecord sentinelTicket();

// The field line of a ticket: "NAME",n1,...,n10 and CR LF.
std::string ticketLine(const TicketRecord& ticket);

// A name field and ten number fields, and nothing more.
bool parseTicketLine(std::string_view line, TicketRecord& ticket);
// The same by the general field reads alone. parseTicketLine reads the door's own form faster
// and gives the same for every line.
bool parseTicketFields(std::string_view line, TicketRecord& ticket);

// Appends one ticket in one write; takes the game lock around it.
void appendTicket(const TicketRecord& ticket);
// The same, for a caller that already holds the lock.
void appendTicket(const TicketRecord& ticket, const platform::GameLock& held);

// One line of tickets.dat as read; its buffers are reused from line to line.
struct TicketLine {
  std::int64_t lineNumber = 0;  // from 1
  std::string_view line;        // as read, without its line end; holds until the next read
  bool wellFormed = false;
  TicketRecord ticket;  // when wellFormed
  // When the line is in the form the door writes ("NAME" and ten whole numbers), the numbers as
  // integers, so that a check needs no float arithmetic. They equal ticket.numbers.
  bool doorForm = false;
  std::array<std::int32_t, 10> wholeNumbers{};
};

// Streams tickets.dat one line at a time (blank lines are skipped); never holds the whole file.
class TicketReader {
 public:
  TicketReader();  // a missing tickets.dat is "File not found"
  // The next line that is not blank; false at the end of the file.
  bool next(TicketLine& read);

 private:
  platform::LineReader reader_;
  std::int64_t lineNumber_ = 0;
};

// Every line of tickets.dat in turn, as TicketReader gives them.
void readTickets(const std::function<void(const TicketLine&)>& each);

// Keeps a line that is not a ticket, unchanged, in tickets.bad. The caller holds the lock.
void appendBadTicket(std::string_view line);

}  // namespace qz::gamedata
