#include "gamedata/tickets.h"

#include "gamedata/text_record.h"
#include "platform/files.h"
#include "platform/game_lock.h"

namespace qz::gamedata {

namespace {

constexpr const char* kFile = "tickets.dat";

bool isBlank(std::string_view line) {
  return line.find_first_not_of(' ') == std::string::npos;
}

// The form the door writes, "NAME",n1,...,n10 with whole numbers, read in one pass. False when
// the line is of any other form; the general field reads then decide.
bool parseDoorForm(std::string_view line, TicketRecord& ticket) {
  if (line.size() < 2 || line[0] != '"') return false;
  std::size_t close = 1;  // names are short: a plain loop beats a library search here
  while (close < line.size() && line[close] != '"') ++close;
  if (close == line.size()) return false;
  std::size_t pos = close + 1;
  for (float& number : ticket.numbers) {
    if (pos >= line.size() || line[pos] != ',') return false;
    std::size_t start = ++pos;
    std::int32_t whole = 0;
    while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9' && pos - start < 9) {
      whole = whole * 10 + (line[pos++] - '0');
    }
    if (pos == start) return false;
    number = static_cast<float>(whole);
  }
  if (pos != line.size()) return false;
  ticket.playerName.assign(line.substr(1, close - 1));
  return true;
}

}  // namespace

TicketRecord sentinelTicket() {
  return TicketRecord{"Nobody", {}};
}

std::string ticketLine(const TicketRecord& ticket) {
  FieldLine line;
  line.text(ticket.playerName);
  for (float number : ticket.numbers) line.number(number);
  return line.line();
}

bool parseTicketLine(std::string_view line, TicketRecord& ticket) {
  if (parseDoorForm(line, ticket)) return true;
  FieldScanner scanner(line);
  std::string_view field;
  if (!scanner.next(field)) return false;
  ticket.playerName.assign(field);
  for (float& number : ticket.numbers) {
    if (!scanner.next(field)) return false;
    auto value = parseNumber(field);
    if (!value) return false;
    number = *value;
  }
  return !scanner.next(field);
}

void appendTicket(const TicketRecord& ticket) {
  platform::GameLock lock;
  appendTicket(ticket, lock);
}

void appendTicket(const TicketRecord& ticket, const platform::GameLock&) {
  platform::appendFile(kFile, ticketLine(ticket));
}

TicketReader::TicketReader() : reader_(kFile) {}

bool TicketReader::next(TicketLine& read) {
  while (reader_.next(read.line)) {
    read.lineNumber = ++lineNumber_;
    if (isBlank(read.line)) continue;
    read.wellFormed = parseTicketLine(read.line, read.ticket);
    return true;
  }
  return false;
}

void readTickets(const std::function<void(const TicketLine&)>& each) {
  TicketReader reader;
  TicketLine read;
  while (reader.next(read)) each(read);
}

void appendBadTicket(std::string_view line) {
  platform::appendFile("tickets.bad", plainLine(line));
}

}  // namespace qz::gamedata
