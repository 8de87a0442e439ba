// Appends tickets the way a door node does, one appendTicket (under the game lock) each:
// gamedata_append_tickets NAME COUNT appends COUNT tickets named "NAME 1" ... "NAME COUNT",
// each holding 21 and nine numbers from 1 to 9.
#include <unistd.h>
#include <cstdlib>
#include <string>

#include "gamedata/tickets.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string name = argv[1];
  const int count = std::atoi(argv[2]);
  for (int i = 1; i <= count; ++i) {
    qz::gamedata::appendTicket({name + " " + std::to_string(i), {21, 1, 2, 3, 4, 5, 6, 7, 8, 9}});
    ::usleep(300);  // a node sells tickets one by one, not in a burst
  }
  return 0;
}
