#include "game/ticket_purchase.h"

#include <cmath>
#include <string>

#include "caller/caller_record.h"
#include "door/door_state.h"
#include "door/get_input.h"
#include "game/lotto_state.h"
#include "gamedata/sysop_config.h"
#include "gamedata/text_record.h"
#include "gamedata/tickets.h"
#include "screen/display.h"
#include "screen/screen_state.h"
#include "system/dos_text.h"

namespace qz::game {

using namespace gamedata;

namespace {

constexpr int kEntryTimeout = 180;
// A typed number, like a number in a slot, has two digits at most (the high number is 99 at
// most).
constexpr i16 kTypedDigits = 2;

struct Slot {
  i16 row;
  i16 column;  // the marker (quick pick) or the prompt (typed entry)
};

// Slots 1 to 5 stand in one column, 6 to 10 in the next.
Slot slotOf(int k) {
  return k <= 5 ? Slot{static_cast<i16>(16 + k), 37} : Slot{static_cast<i16>(11 + k), 53};
}

// Row 22 is the key wait's, which writes nothing there: the menu's fields, drawn next, leave the
// line whole.
bool ticketPossible(GameVisit& v) {
  const float high = v.lotto.settings.highNumber;
  if (highNumberAllowsTickets(high)) return true;
  static const std::string kBelow = "No ticket can be made: the high number is below " +
                                    std::to_string(kLeastHighNumberForTickets) + ".";
  static const std::string kAbove = "No ticket can be made: the high number is above " +
                                    std::to_string(kMostHighNumberForTickets) + ".";
  Display(v, high > kMostHighNumberForTickets ? kAbove : kBelow,
          {.fg = 12, .beep = true, .row = 22, .center = true});
  return false;
}

bool repeatsEarlier(GameVisit& v, int k) {
  for (int i = 1; i < k; ++i) {
    if (v.lotto.ticket[i - 1] == v.lotto.ticket[k - 1]) return true;
  }
  return false;
}

void buy(GameVisit& v) {
  v.lotto.stats.ticketsSold = addToTotal(v.lotto.stats.ticketsSold, 1);
  v.lotto.added.ticketsSold = addToTotal(v.lotto.added.ticketsSold, 1);
  v.lotto.ticketsLeft -= 1;
  TicketRecord record;
  record.playerName = v.caller.userName;
  for (int i = 0; i < 10; ++i) record.numbers[i] = v.lotto.ticket[i];
  appendTicket(record);
}

// Any answer but N buys the ticket, a time-out too; the keys typed before the question are no
// answer.
MenuStep confirm(GameVisit& v) {
  DropTypeAhead(v);
  Display(v, ">", {.fg = 15, .blink = true, .row = 19, .col = 64});
  const InputResult answer = GetInput(v, {.maxLen = 1,
                                          .timeoutSecs = kEntryTimeout,
                                          .echoFg = 10,
                                          .autoEnter = true,
                                          .promptFg = 15,
                                          .echo = true,
                                          .promptName = "confirmation"});
  if (platform::upperCase(answer.text) != "N") buy(v);
  return MenuStep::Fields;
}

}  // namespace

double typedValue(const std::string& text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  double sign = 1;
  if (text[i] == '-' || text[i] == '+') sign = text[i++] == '-' ? -1 : 1;
  double value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10) {
      value += (text[i] - '0') * scale;
    }
  }
  return sign * value;
}

MenuStep quickPickTicket(GameVisit& v) {
  if (!ticketPossible(v)) return MenuStep::Fields;
  const float high = v.lotto.settings.highNumber;
  for (int k = 1; k <= 10; ++k) {
    Slot slot = slotOf(k);
    const i16 numberColumn = static_cast<i16>(slot.column + 1);
    for (;;) {
      Display(v, "    ", {.fg = 7, .row = slot.row, .col = slot.column});
      float number = static_cast<float>(std::floor(v.lotto.random.next() * high) + 1);
      v.lotto.ticket[k - 1] = number;
      Display(v, ">", {.fg = 15, .blink = true, .row = slot.row, .col = slot.column});
      Display(v, numberText(number), {.fg = 14, .row = slot.row, .col = numberColumn});
      if (number <= 0 || number > high) {
        Display(v, "   ", {.fg = 7, .row = slot.row, .col = numberColumn});
        continue;
      }
      if (!repeatsEarlier(v, k)) break;
    }
  }
  return confirm(v);
}

MenuStep typedTicket(GameVisit& v) {
  if (!ticketPossible(v)) return MenuStep::Fields;
  const float high = v.lotto.settings.highNumber;
  const std::string blanks(kTypedDigits, ' ');
  // The prompt and every digit the echo may have taken: a refused entry leaves none of them.
  const std::string used(kTypedDigits + 1, ' ');
  for (int k = 1; k <= 10; ++k) {
    Slot slot = slotOf(k);
    const i16 column = static_cast<i16>(slot.column + 1);
    for (;;) {
      Display(v, blanks, {.fg = 7, .row = slot.row, .col = column});
      const InputResult entry = GetInput(v, {.maxLen = kTypedDigits,
                                             .timeoutSecs = kEntryTimeout,
                                             .echoFg = 12,
                                             .autoEnter = true,
                                             .prompt = ">",
                                             .promptFg = 15,
                                             .promptRow = slot.row,
                                             .promptCol = column,
                                             .echo = true,
                                             .promptName = "ticket entry"});
      double value = entry.timedOut() ? -1 : typedValue(entry.text);
      // Only whole numbers in range that are not already on the ticket make a ticket; anything
      // else is asked again, silently.
      if (value > 0 && value <= high && value == std::floor(value)) {
        v.lotto.ticket[k - 1] = static_cast<float>(value);
        if (!repeatsEarlier(v, k)) break;
      }
      Display(v, used, {.fg = 7, .row = slot.row, .col = column});
    }
  }
  return confirm(v);
}

}  // namespace qz::game
