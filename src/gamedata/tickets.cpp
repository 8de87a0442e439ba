#include "gamedata/tickets.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gamedata/text_record.h"
#include "storage/files.h"
#include "storage/game_lock.h"

namespace qz::gamedata {

namespace {

constexpr const char* kFile = "tickets.dat";

// After the Ctrl-Z, a run of further Ctrl-Zs (a DOS end-of-file padding) is blank too.
bool isBlank(std::string_view line, bool afterCtrlZ) {
  return line.find_first_not_of(afterCtrlZ ? std::string_view(" \x1a") : " ") == std::string::npos;
}

// Where a parse puts each number: as an integer and as the game's single-precision value, each
// stored as it is found (a vector read of the integers just stored would stall on them).
struct TicketNumbers {
  std::array<std::int32_t, 10>& whole;
  std::array<float, 10>& value;
  void set(std::size_t i, std::uint32_t number) {
    whole[i] = static_cast<std::int32_t>(number);
    value[i] = static_cast<float>(whole[i]);
  }
  // A number below 256, its value looked up rather than converted.
  void setSmall(std::size_t i, unsigned char number) {
    static constexpr auto kValues = [] {
      std::array<float, 256> values{};
      for (std::size_t n = 0; n < values.size(); ++n) values[n] = static_cast<float>(n);
      return values;
    }();
    whole[i] = number;
    value[i] = kValues[number];
  }
};

unsigned digitValue(char c) {
  return static_cast<unsigned>(c - '0');  // above 9 for anything but a digit
}

// The closing quote of a name, or `end`. Names are short: sixteen bytes are tested at a time.
const char* closingQuote(const char* p, const char* end) {
#if defined(__SSE2__)
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int quotes = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')));
    if (quotes != 0) return p + std::countr_zero(static_cast<unsigned>(quotes));
  }
#endif
  while (p != end && *p != '"') ++p;
  return p;
}

constexpr unsigned kWindow = 32;

// The 32 bytes of a window: bit i is set where byte i is a comma, or a digit; and where byte i is
// the last digit of a number of one or two digits, endingHere[i] is that number.
struct Window {
  std::uint64_t commas = 0;
  std::uint64_t digits = 0;
  std::array<unsigned char, kWindow> endingHere;
};

// Reads the byte before the window too: the line holds it.
void classify(const char* p, Window& window) {
#if defined(__SSE2__)
  for (unsigned half = 0; half < kWindow; half += 16) {
    auto load = [](const char* at) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    auto isDigit = [](__m128i fromZero) {
      return _mm_cmpeq_epi8(_mm_min_epu8(fromZero, _mm_set1_epi8(9)), fromZero);
    };
    const __m128i bytes = load(p + half);
    const __m128i ones = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const __m128i before = _mm_sub_epi8(load(p + half - 1), _mm_set1_epi8('0'));
    const __m128i twice = _mm_add_epi8(before, before);
    const __m128i eightTimes = _mm_add_epi8(_mm_add_epi8(twice, twice), _mm_add_epi8(twice, twice));
    const __m128i tens = _mm_and_si128(isDigit(before), _mm_add_epi8(eightTimes, twice));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(window.endingHere.data() + half),
                     _mm_add_epi8(ones, tens));
    const int commas = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')));
    const int digits = _mm_movemask_epi8(isDigit(ones));
    window.commas |= std::uint64_t{static_cast<std::uint16_t>(commas)} << half;
    window.digits |= std::uint64_t{static_cast<std::uint16_t>(digits)} << half;
  }
#else
  for (unsigned i = 0; i < kWindow; ++i) {
    const unsigned ones = digitValue(p[i]);
    const unsigned before = digitValue(p[static_cast<int>(i) - 1]);
    window.commas |= std::uint64_t{p[i] == ','} << i;
    window.digits |= std::uint64_t{ones <= 9} << i;
    window.endingHere[i] = static_cast<unsigned char>(ones + (before <= 9 ? before * 10 : 0));
  }
#endif
}

// ",n1,...,n10" filling [begin, end), each number one digit or two, where the line holds the 33
// bytes that end at `end`: the commas, digits and numbers are all found at once, so no number
// waits for the one before it. False when the text is not of that form.
bool shortNumbers(const char* begin, const char* end, TicketNumbers& out) {
  Window window;
  classify(end - kWindow, window);
  const auto first = static_cast<unsigned>(kWindow - static_cast<unsigned>(end - begin));
  const std::uint64_t text = ((std::uint64_t{1} << kWindow) - 1) >> first << first;
  const std::uint64_t commas = window.commas & text;
  const std::uint64_t digits = window.digits & text;
  // Only commas and digits, a comma first, a digit after every comma and last, no number of
  // three digits; that there are ten numbers shows once they are taken.
  const bool wellFormed = (commas | digits) == text && (commas >> first & 1) != 0 &&
                          ((commas << 1) & ~digits & text) == 0 &&
                          (digits >> (kWindow - 1) & 1) != 0 &&
                          (digits & digits >> 1 & digits >> 2) == 0;
  if (!wellFormed) return false;
  std::uint64_t lastDigits = digits & ~(digits >> 1);
  const std::size_t tenth = out.whole.size() - 1;
  for (std::size_t i = 0; i < tenth; ++i) {
    const auto at = static_cast<unsigned>(std::countr_zero(lastDigits));
    lastDigits &= lastDigits - 1;
    out.setSmall(i, window.endingHere[at % kWindow]);  // wrapped only when there are too few
  }
  // The tenth number must be the only one left.
  if (lastDigits == 0 || (lastDigits & (lastDigits - 1)) != 0) return false;
  out.setSmall(tenth, window.endingHere[static_cast<unsigned>(std::countr_zero(lastDigits))]);
  return true;
}

// ",n1,...,n10" filling [p, end), each number of up to nine digits, one after the other.
bool numbersInTurn(const char* p, const char* end, TicketNumbers& out) {
  for (std::size_t i = 0; i < out.whole.size(); ++i) {
    if (end - p < 2 || p[0] != ',') return false;
    std::uint32_t value = digitValue(p[1]);
    if (value > 9) return false;
    p += 2;
    for (unsigned digits = 1; p != end && digitValue(*p) <= 9 && digits < 9; ++digits) {
      value = value * 10 + digitValue(*p++);
    }
    out.set(i, value);
  }
  return p == end;
}

// The form the door writes, "NAME",n1,...,n10 with whole numbers of up to nine digits. False
// when the line is of any other form; the general field reads then decide.
bool parseDoorForm(std::string_view line, TicketRecord& ticket,
                   std::array<std::int32_t, 10>& whole) {
  const char* const end = line.data() + line.size();
  if (line.size() < 2 || line[0] != '"') return false;
  const char* const close = closingQuote(line.data() + 1, end);
  if (close == end) return false;
  const char* const numbers = close + 1;
  TicketNumbers out{whole, ticket.numbers};
  const bool fits = line.size() > kWindow && end - numbers <= kWindow;
  if (!(fits && shortNumbers(numbers, end, out)) && !numbersInTurn(numbers, end, out)) {
    return false;
  }
  ticket.playerName.assign(line.data() + 1, close);
  return true;
}

// A quoted name followed only by numbers of digits, but not ten of them: what a door's write cut
// short (or a hand's edit) leaves. The general field reads would give no ticket for it either;
// telling it at once keeps a night of many bad lines quick.
bool surelyNoTicket(std::string_view line) {
  const char* const end = line.data() + line.size();
  if (line.size() < 2 || line[0] != '"') return false;
  const char* p = closingQuote(line.data() + 1, end);
  if (p == end) return false;
  ++p;
  std::size_t numbers = 0;
  while (p != end) {
    if (*p != ',' || end - p < 2 || digitValue(p[1]) > 9) return false;
    for (p += 2; p != end && digitValue(*p) <= 9; ++p) {
    }
    ++numbers;
  }
  return numbers != 10;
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

bool parseTicketFields(std::string_view line, TicketRecord& ticket) {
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

bool parseTicketLine(std::string_view line, TicketRecord& ticket) {
  std::array<std::int32_t, 10> whole{};
  return parseDoorForm(line, ticket, whole) ||
         (!surelyNoTicket(line) && parseTicketFields(line, ticket));
}

void appendTicket(const TicketRecord& ticket) {
  platform::GameLock lock;
  appendTicket(ticket, lock);
}

void appendTicket(const TicketRecord& ticket, const platform::GameLock&) {
  platform::appendLines(kFile, ticketLine(ticket));
}

TicketReader::TicketReader() : reader_(kFile, kLongestTicketLine) {}

bool TicketReader::next(TicketLine& read) {
  for (;;) {
    std::string_view line;
    bool afterCtrlZ = reader_.afterCtrlZ();
    bool longLine = false;
    if (!reader_.nextShort(line)) {
      platform::TextLine text;
      if (!reader_.next(text)) return false;
      line = text.text;
      afterCtrlZ = text.afterCtrlZ;
      longLine = text.longLine;
    }
    const bool mayBeBlank = line.empty() || line[0] == ' ' || (afterCtrlZ && line[0] == '\x1a');
    if (mayBeBlank && !longLine && isBlank(line, afterCtrlZ)) continue;
    read.lineNumber = reader_.lineNumber();
    read.line = line;
    read.afterCtrlZ = afterCtrlZ;
    read.longLine = longLine;
    read.doorForm = false;
    read.wellFormed = false;
    if (afterCtrlZ || longLine) return true;
    read.doorForm = parseDoorForm(line, read.ticket, read.wholeNumbers);
    read.wellFormed =
        read.doorForm || (!surelyNoTicket(line) && parseTicketFields(line, read.ticket));
    return true;
  }
}

void readTickets(const std::function<void(const TicketLine&)>& each) {
  TicketReader reader;
  TicketLine read;
  while (reader.next(read)) each(read);
}

}  // namespace qz::gamedata
