// Writes N tickets for a highNumber to standard output, as tickets.dat holds them: a quoted name
// and ten different numbers from 1 to highNumber per line. The same N and highNumber always give
// the same file. Usage: ticket_generator N HIGHNUMBER
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ticket_generator N HIGHNUMBER\n");
    return 2;
  }
  const long count = std::atol(argv[1]);
  const int high = std::atoi(argv[2]);
  if (count < 0 || high < 10) {
    std::fprintf(stderr, "ticket_generator: N must be 0 or more and HIGHNUMBER at least 10\n");
    return 2;
  }
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  auto next = [&state] {  // xorshift64*
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return (state * 0x2545F4914F6CDD1DULL) >> 32;
  };
  std::vector<int> pool(static_cast<std::size_t>(high));
  for (long t = 0; t < count; ++t) {
    for (int i = 0; i < high; ++i) pool[static_cast<std::size_t>(i)] = i + 1;
    std::printf("\"CALLER %ld\"", t % 5000);
    for (int i = 0; i < 10; ++i) {  // the first ten of a partial shuffle: all different
      std::size_t j = static_cast<std::size_t>(i) + next() % static_cast<std::size_t>(high - i);
      std::swap(pool[static_cast<std::size_t>(i)], pool[j]);
      std::printf(",%d", pool[static_cast<std::size_t>(i)]);
    }
    std::printf("\r\n");
  }
  return 0;
}
