// sysop.cfg: the game settings, ten lines.
#pragma once

#include <string>

namespace qz::gamedata {

struct SysopConfig {
  std::string prize4Line1;
  std::string prize4Line2;
  std::string prize5Line1;
  std::string prize5Line2;
  std::string prize6Line1;
  std::string prize6Line2;
  std::string colorBulletinPath;
  std::string monoBulletinPath;
  float highNumber = 0;     // numbers run from 1 to highNumber
  float ticketsPerDay = 0;  // unless special.usr says otherwise
};

// The high number's bounds, and the only place they are stated: a drawing needs six different
// numbers, a ticket ten, and a ticket's slots on the menu, like a typed number, hold two digits.
// The utility asks for a value that allows tickets.
inline constexpr int kLeastHighNumberToDraw = 6;
inline constexpr int kLeastHighNumberForTickets = 10;
inline constexpr int kMostHighNumberForTickets = 99;
// A whole, finite high number of at least kLeastHighNumberToDraw.
bool highNumberDrawable(float highNumber);
// From kLeastHighNumberForTickets to kMostHighNumberForTickets.
bool highNumberAllowsTickets(float highNumber);

// Reads all ten values: lines 1 to 8 as whole lines, then the two numbers as fields. A missing
// file is "File not found", a short one "Input Past End".
SysopConfig loadSysopConfig();

// Replaces sysop.cfg: eight plain lines, then each number as a field line of its own.
void saveSysopConfig(const SysopConfig& config);

}  // namespace qz::gamedata
