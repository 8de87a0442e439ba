/*
 * Reports how a run went on standard error and the local screen, and turns unwritten bulletins
 * into an exit status. The nightly run and the reset call these in one order: the recovery once
 * the lock is held, the bulletins after the commit, the folder left over last.
 */
#include "game/run_report.h"

#include <sys/stat.h>
#include <unistd.h>

#include "storage/files.h"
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

void requireGameDirectory() {
  if (platform::regularFileThere("sysop.cfg")) return;
  throw RuntimeError{kErrFileNotFound, 0, "sysop.cfg (this folder is not a game directory)"};
}

namespace {

// Whether standard output and standard error are one file (a terminal, or a log both go to).
bool screenIsStandardError() {
  struct stat out {};
  struct stat err {};
  // Device and inode together identify a file, since inode numbers repeat across devices. If
  // either fstat fails the answer is no, so a line may appear twice but is not lost.
  return ::fstat(1, &out) == 0 && ::fstat(2, &err) == 0 && out.st_dev == err.st_dev &&
         out.st_ino == err.st_ino;
}

}  // namespace

void showFault(PlainConsole& screen, const RuntimeError& error) {
  if (screenIsStandardError()) return;
  screen.line(error.describe());
  // Standard output may be buffered; the line should be out before the caller rethrows the fault.
  screen.flush();
}

void sayOnBoth(PlainConsole& screen, const std::string& line) {
  platform::reportProblem(line);
  if (screenIsStandardError()) return;
  screen.line(line);
  screen.flush();
}

void reportLeftOver(PlainConsole& screen, const std::string& leftOver) {
  if (leftOver.empty()) return;
  sayOnBoth(screen,
            "the journal's folder " + leftOver + " could not be removed: the next run removes it");
}

}  // namespace qz::game
