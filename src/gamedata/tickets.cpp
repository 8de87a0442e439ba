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

void readTickets(const std::function<void(const TicketRead&)>& each) {
  platform::LineReader reader(kFile);
  std::string line;
  TicketRecord record;
  TicketRead read;
  while (reader.next(line)) {
    ++read.lineNumber;
    if (isBlank(line)) continue;
    read.line = line;
    read.wellFormed = parseTicketLine(line, record);
    read.record = read.wellFormed ? &record : nullptr;
    each(read);
  }
}

void appendBadTicket(std::string_view line) {
  platform::appendFile("tickets.bad", plainLine(line));
}

}  // namespace qz::gamedata
