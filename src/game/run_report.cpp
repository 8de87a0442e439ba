#include "game/run_report.h"

#include "terminal/terminal_text.h"

namespace qz::game {

void reportRecovery(const platform::GameLock& lock) {
  if (!lock.recovered().empty()) platform::reportProblem(lock.recovered());
}

int reportBulletins(const std::vector<std::string>& notWritten) {
  if (notWritten.empty()) return 0;
  std::string line = notWritten.size() == 1 ? "bulletin not written: " : "bulletins not written: ";
  for (std::size_t i = 0; i < notWritten.size(); ++i) {
    if (i > 0) line += ", ";
    line += notWritten[i];
  }
  platform::reportProblem(line);
  return 1;
}

}  // namespace qz::game
