#include "game/nightly_maintenance.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

#include "game/nightly_drawing.h"
#include "game/run_report.h"
#include "gamedata/bulletins.h"
#include "gamedata/day_files.h"
#include "gamedata/entered_today.h"
#include "gamedata/file_commands.h"
#include "gamedata/game_stats.h"
#include "gamedata/lotto_log.h"
#include "gamedata/match_counts.h"
#include "gamedata/results_list.h"
#include "gamedata/sysop_config.h"
#include "gamedata/sysop_log.h"
#include "gamedata/text_record.h"
#include "gamedata/tickets.h"
#include "storage/files.h"
#include "storage/game_lock.h"
#include "storage/journal.h"
#include "system/random.h"
#include "system/runtime_error.h"

namespace qz::game {

namespace {

using namespace gamedata;

constexpr int kStatusColumn = 2;
constexpr int kTotalRow = 14;
// The notices about tickets.dat, below lottom1.dat's progress box (rows 9 to 18) and its closing
// text (rows 20 and 21), on rows the backdrop keeps free.
constexpr int kBadLineRow = 22;
constexpr int kCtrlZRow = 23;
// The bad lines named one by one on the local screen; the rest are counted.
constexpr std::int64_t kBadLinesNamed = 20;
// The running total on a terminal is redrawn at most this often; the last value always shows.
constexpr std::int64_t kTotalRedrawMillis = 100;

class NightlyRun {
 public:
  NightlyRun(PlainConsole& screen, platform::Clock& clock)
      : screen_(screen), clock_(clock), terminal_(screen.terminal()) {}
  int run();

 private:
  void checkInputs();
  void startNight();
  void draw();
  bool checkTickets();
  void check(int matches, const TicketRecord& ticket);
  void keepBadLine(TicketReader& reader, const TicketLine& read);
  void reportBadLines();
  void showTotal(bool always);
  void normalFinish();
  void noTicketsFinish();
  void finishLists();
  void rebuildLists();
  void status(int row, std::string_view text);
  void show(const Problems& problems);
  float winnersTotal() const;
  float bigWinnersTonight() const;

  PlainConsole& screen_;
  platform::Clock& clock_;
  const bool terminal_;  // the running total is drawn only on a terminal
  platform::GameLock lock_;
  std::optional<platform::Journal> journal_;
  SysopConfig config_;
  GameStats stats_;
  WinningNumbers winning_;
  MatchCounts counts_;
  platform::FileOut* results_ = nullptr;     // lnumw.txt
  platform::FileOut* newestDay_ = nullptr;   // 1day.dat
  platform::FileOut* sysopLog_ = nullptr;    // appended to sysop.log
  platform::FileOut* badTickets_ = nullptr;  // appended to tickets.bad
  std::int64_t badLines_ = 0;
  std::int64_t setAside_ = 0;              // of them, after the Ctrl-Z
  std::array<std::string, 7> resultEnds_;  // after a winner's name in lnumw.txt, by matches
  platform::UniformRandom random_;
  float shownTotal_ = -1;
  std::int64_t shownAtMillis_ = 0;
};

int NightlyRun::run() {
  reportRecovery(lock_);
  // Rewrites that a killed door left half-done are of no use to anyone: the lock is held here.
  platform::removeStaleTemporaryFiles();
  checkInputs();
  const auto started = clock_.now();
  journal_.emplace(
      lock_, "nightly run of " + platform::dateText(started) + " " + platform::timeText(started));
  startNight();
  counts_ = {};
  status(10, "Openning data file(s)....");
  draw();
  auto now = clock_.now();
  results_ = &journal_->rewrite("lnumw.txt");
  results_->write(resultsHeading(now, winning_));
  sysopLog_ = &sysopLogAppender(*journal_);
  sysopLog_->write(bigWinnersHeading(now));
  status(13, "Checking LOTTO tickets for winner(s)....");
  newestDay_ = &journal_->rewrite(dayFileName(1));
  newestDay_->write(prizeWinnersHeading(now));
  if (checkTickets()) {
    normalFinish();
  } else {
    noTicketsFinish();
  }
  const int status = reportBulletins(journal_->commit());
  reportLeftOver(screen_, journal_->leftOver());
  return status;
}

// Everything the run needs, read before the first change, so that a fault leaves every file as
// it was and a rerun loses no day of history.
void NightlyRun::checkInputs() {
  if (!platform::regularFileThere(dayFileName(kDayFiles))) {
    throw RuntimeError{kErrFileNotFound, 0, dayFileName(kDayFiles)};
  }
  config_ = loadSysopConfig();
  if (!highNumberDrawable(config_.highNumber)) {
    sayOnBoth(screen_, "sysop.cfg: highNumber " + numberForm(config_.highNumber) +
                           " is not a whole number of at least " +
                           std::to_string(kLeastHighNumberToDraw));
    throw ProgramEnd{1};
  }
  stats_ = loadGameStats();
}

void NightlyRun::startNight() {
  random_.seedForRun();
  screen_.clearScreen();
  show(shiftDayFiles(*journal_));
  TypedText backdrop = typeCommand("lottom1.dat");
  screen_.terminalBytes(backdrop.text);
  show(backdrop.problems);
}

void NightlyRun::draw() {
  status(11, "Generating the winning numbers....");
  winning_ = drawWinningNumbers(config_.highNumber, random_);
  status(12, "Winning numbers generated!");
  saveWinningNumbers(winning_, *journal_);
}

// One record per line, each checked while it is still in the reader's buffer. A line that reads
// as the sentinel is never a ticket (an earlier version appended it before reading, so one a
// killed run left may still be there). Lines that are not tickets, and every line after a
// Ctrl-Z, are kept in tickets.bad.
bool NightlyRun::checkTickets() {
  const std::string sentinel = ticketLine(sentinelTicket());
  const std::string_view sentinelText(sentinel.data(), sentinel.size() - kLineEnd.size());
  const WinningTable table(winning_, config_.highNumber);
  for (std::size_t matches = 1; matches < resultEnds_.size(); ++matches) {
    resultEnds_[matches].assign(matchResultText(static_cast<int>(matches))).append(kLineEnd);
  }
  bool anyTicket = false;
  showTotal(true);
  TicketReader reader;
  TicketLine read;
  while (reader.next(read)) {
    if (read.line == sentinelText) continue;
    if (read.wellFormed) {
      check(table.matchCount(read), read.ticket);
      anyTicket = true;
    } else {
      if (read.afterCtrlZ && setAside_ == 0) {
        screen_.color(14, 3);
        screen_.lineAt(kCtrlZRow, kStatusColumn,
                       "Lines after the Ctrl-Z in line " + std::to_string(reader.ctrlZLine()) +
                           " of tickets.dat: kept in tickets.bad");
      }
      keepBadLine(reader, read);
    }
  }
  reportBadLines();
  if (screen_.terminal()) {
    showTotal(true);
  } else {
    screen_.line("Total winning tickets:" + plainNumber(winnersTotal()));
  }
  return anyTicket;
}

void NightlyRun::check(int matches, const TicketRecord& ticket) {
  if (matches > 6) return;  // repeated numbers: counted nowhere
  counts_.counts[static_cast<std::size_t>(matches)] += 1;
  if (matches >= 1) {
    results_->write(ticket.playerName);
    results_->write(resultEnds_[static_cast<std::size_t>(matches)]);
  }
  if (matches >= 4) {
    std::string line = plainLine(ticket.playerName + std::string(bigWinnerText(matches)));
    sysopLog_->write(line);
    newestDay_->write(line);
  }
  if (terminal_) showTotal(false);
}

// The line goes to tickets.bad unchanged, however long (a long one piece by piece); the local
// screen names the first few.
void NightlyRun::keepBadLine(TicketReader& reader, const TicketLine& read) {
  if (badTickets_ == nullptr) badTickets_ = &journal_->appender(kBadTicketsName);
  badTickets_->write(read.line);
  std::string_view piece;
  while (read.longLine && reader.nextPiece(piece)) badTickets_->write(piece);
  badTickets_->write(kLineEnd);
  if (read.afterCtrlZ) {
    ++setAside_;
    return;
  }
  if (++badLines_ > kBadLinesNamed) return;
  screen_.color(14, 3);
  screen_.lineAt(kBadLineRow, kStatusColumn,
                 "Line " + std::to_string(read.lineNumber) +
                     " of tickets.dat is not a ticket: kept in tickets.bad");
}

void NightlyRun::reportBadLines() {
  if (badLines_ <= kBadLinesNamed) return;
  screen_.color(14, 3);
  screen_.lineAt(kBadLineRow, kStatusColumn,
                 std::to_string(badLines_ - kBadLinesNamed) +
                     " more lines of tickets.dat are not tickets: kept in tickets.bad");
}

void NightlyRun::showTotal(bool always) {
  if (!screen_.terminal()) return;
  float total = winnersTotal();
  if (total == shownTotal_ && !always) return;
  std::int64_t now = clock_.monotonicMillis();
  if (!always && now - shownAtMillis_ < kTotalRedrawMillis) return;
  shownTotal_ = total;
  shownAtMillis_ = now;
  status(kTotalRow, "Total winning tickets:" + plainNumber(total));
}

void NightlyRun::normalFinish() {
  results_->write(plainLine(""));
  status(15, "Maintenance complete....updating statistics....");
  results_->write(completedLine(clock_.now()));
  newestDay_->write(plainLine(""));
  finishLists();
  saveMatchCounts(counts_, *journal_);
  stats_.bigWinners = addToTotal(stats_.bigWinners, static_cast<std::int32_t>(bigWinnersTonight()));
  saveGameStats(stats_, *journal_);
  status(16, "Generating bulletins....");
  saveBulletinText(bigWinnersTonight() > 0, *journal_);
  rebuildLists();
  appendMaintenanceLog(clock_.now(), *journal_);
  journal_->remove("tickets.dat");
  resetEnteredToday(kDrawingPlaceholder, *journal_);
}

// Nobody bought a ticket: the day file and the results say so, and lstats.dat stays as it is.
void NightlyRun::noTicketsFinish() {
  newestDay_->write(plainLine(kNoTicketsDayLine) + plainLine(""));
  results_->write(noTicketsResults());
  finishLists();
  saveMatchCounts(counts_, *journal_);
  appendMaintenanceLog(clock_.now(), *journal_);
  status(17, "No tickets purchased today!");
  saveBulletinText(false, *journal_);
  rebuildLists();
  resetEnteredToday(kDrawingPlaceholder, *journal_);
  journal_->remove("TICKETS.DAT");
}

// The lists written while the tickets were checked are done: their buffers go before the
// seven-day list and the bulletins are joined.
void NightlyRun::finishLists() {
  for (const char* name : {"lnumw.txt", "sysop.log", kBadTicketsName}) journal_->finish(name);
  journal_->finish(dayFileName(1));
}

void NightlyRun::rebuildLists() {
  screen_.color(7, 0);
  screen_.clearScreen();
  show(rebuildBulletins(config_, *journal_));
  show(joinSevenDayList(*journal_));
}

void NightlyRun::status(int row, std::string_view text) {
  screen_.color(14, 3);
  screen_.lineAt(row, kStatusColumn, text);
}

void NightlyRun::show(const Problems& problems) {
  for (const auto& problem : problems) screen_.line(problem);
}

float NightlyRun::winnersTotal() const {
  const auto& c = counts_.counts;
  return c[1] + c[2] + c[3] + c[4] + c[5] + c[6];
}

float NightlyRun::bigWinnersTonight() const {
  const auto& c = counts_.counts;
  return c[4] + c[5] + c[6];
}

}  // namespace

int nightlyMaintenance(PlainConsole& screen, platform::Clock& clock) {
  try {
    requireGameDirectory();
    return NightlyRun(screen, clock).run();
  } catch (const RuntimeError& error) {
    showFault(screen, error);
    throw;
  }
}

}  // namespace qz::game
