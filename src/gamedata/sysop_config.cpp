/*
 * Loads and saves the game settings and tests the high number among them. Both directions walk one
 * table of member pointers, which keeps the order of the text lines the same. Loading applies
 * neither test; that is left to the caller.
 */
#include "gamedata/sysop_config.h"

#include <cmath>

#include "gamedata/text_record.h"
#include "storage/files.h"

namespace qz::gamedata {

bool highNumberDrawable(float highNumber) {
  // Infinity equals its own floor, so it takes the finite test to refuse it; 49.5 fails the floor
  // test.
  return std::isfinite(highNumber) && std::floor(highNumber) == highNumber &&
         highNumber >= kLeastHighNumberToDraw;
}

bool highNumberAllowsTickets(float highNumber) {
  return highNumber >= kLeastHighNumberForTickets && highNumber <= kMostHighNumberForTickets;
}

namespace {

constexpr const char* kFile = "sysop.cfg";

// The eight text lines in file order.
constexpr std::string SysopConfig::*kTextLines[] = {
    &SysopConfig::prize4Line1,       &SysopConfig::prize4Line2,      &SysopConfig::prize5Line1,
    &SysopConfig::prize5Line2,       &SysopConfig::prize6Line1,      &SysopConfig::prize6Line2,
    &SysopConfig::colorBulletinPath, &SysopConfig::monoBulletinPath,
};

}  // namespace

SysopConfig loadSysopConfig() {
  TextReader reader = TextReader::open(kFile);
  SysopConfig config;
  // Whole lines, since a field read would cut a text at its first comma.
  for (auto member : kTextLines) config.*member = reader.readLine();
  config.highNumber = reader.readNumber();
  config.ticketsPerDay = reader.readNumber();
  return config;
}

void saveSysopConfig(const SysopConfig& config) {
  std::string text;
  for (auto member : kTextLines) text += plainLine(config.*member);
  text += FieldLine().number(config.highNumber).line();
  text += FieldLine().number(config.ticketsPerDay).line();
  platform::writeFileAtomic(kFile, text);
}

}  // namespace qz::gamedata
