/*
 * Scans the whole of special.usr for a caller's own daily ticket allowance.
 */
#include "gamedata/special_user.h"

#include "gamedata/text_record.h"

namespace qz::gamedata {

float specialAllowance(const std::string& userName, float ticketsPerDay) {
  TextReader reader = TextReader::open("special.usr");
  float allowance = ticketsPerDay;
  while (!reader.atEnd()) {
    std::string name = reader.readField();
    float tickets = reader.readNumber();
    // The scan goes on after a match, so of two records with 5 and then 8 tickets the 8 counts.
    if (name == userName) allowance = tickets;
  }
  return allowance;
}

}  // namespace qz::gamedata
