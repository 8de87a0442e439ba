// Reads tickets.dat of the current directory as the nightly run does (TicketReader: the lines,
// the door's form and the general field reads), on one thread, and prints how fast: the best of
// five reads, by the thread's CPU time, with the file in the page cache.
// Usage: ticket_reading   (in a folder holding tickets.dat)
#include <sys/stat.h>
#include <time.h>

#include <cstdio>

#include "gamedata/tickets.h"

namespace {

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main() {
  struct stat st {};
  if (stat("tickets.dat", &st) != 0) {
    std::fprintf(stderr, "ticket_reading: no tickets.dat here\n");
    return 2;
  }
  double best = 0;
  long tickets = 0;
  for (int run = 0; run < 5; ++run) {
    const double start = threadSeconds();
    long count = 0;
    qz::gamedata::TicketReader reader;
    qz::gamedata::TicketLine read;
    while (reader.next(read)) count += read.wellFormed ? 1 : 0;
    const double seconds = threadSeconds() - start;
    if (run == 0 || seconds < best) best = seconds;
    tickets = count;
  }
  std::printf("ticket reading: %ld tickets, %.0f MB in %.3f s of CPU, %.2f GB/s\n", tickets,
              static_cast<double>(st.st_size) / 1e6, best,
              static_cast<double>(st.st_size) / best / 1e9);
  return 0;
}
