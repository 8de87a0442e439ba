#include "game/sysop_utility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "game/run_report.h"
#include "game/sysop_utility_input.h"
#include "gamedata/bulletins.h"
#include "gamedata/day_files.h"
#include "gamedata/door_config.h"
#include "gamedata/entered_today.h"
#include "gamedata/file_commands.h"
#include "gamedata/game_stats.h"
#include "gamedata/lotto_log.h"
#include "gamedata/match_counts.h"
#include "gamedata/results_list.h"
#include "gamedata/sysop_config.h"
#include "gamedata/sysop_log.h"
#include "gamedata/winning_numbers.h"
#include "platform/files.h"
#include "platform/game_lock.h"
#include "platform/journal.h"
#include "platform/runtime_error.h"

namespace qz::game {

namespace {

using namespace gamedata;

std::string answerLine(PlainConsole& screen, std::string_view prompt) {
  screen.write(prompt);
  auto line = screen.readLine();
  if (!line) throw UtilityInputEnded{};
  return *line;
}

float askNumber(PlainConsole& screen, std::string_view prompt) {
  for (;;) {
    if (auto value = numberAnswer(answerLine(screen, prompt))) return *value;
    screen.line("Redo from start");
  }
}

std::string askText(PlainConsole& screen, std::string_view prompt) {
  for (;;) {
    if (auto value = textAnswer(answerLine(screen, prompt))) return *value;
    screen.line("Redo from start");
  }
}

// A whole number from `least` up; anything else is refused with `reason` and asked again.
float askWhole(PlainConsole& screen, std::string_view prompt, float least,
               std::string_view reason) {
  for (;;) {
    float value = askNumber(screen, prompt);
    if (std::floor(value) == value && value >= least) return value;
    screen.line(reason);
  }
}

void show(PlainConsole& screen, const Problems& problems) {
  for (const auto& problem : problems) screen.line(problem);
}

// A form whose answers end before its last prompt writes nothing: the utility says so and ends
// with status 1.
void form(const char* file, const std::function<void()>& ask) {
  try {
    ask();
  } catch (const UtilityInputEnded&) {
    std::fprintf(stderr, "qzlotto: the input ended before the answers for %s: nothing written\n",
                 file);
    throw ProgramEnd{1};
  }
}

void heading(PlainConsole& screen, int fg, std::string_view text) {
  screen.color(fg, 0);
  screen.line(text);
}

void askPrize(PlainConsole& screen, int matches, std::string& line1, std::string& line2) {
  screen.color(15, 0);
  screen.line("Enter your prize for hitting " + std::to_string(matches) +
              " numbers in the daily drawing! You have");
  screen.line("TWO lines for the information -- it will be automatically centered in");
  screen.line("the door.");
  screen.line();
  screen.color(7, 0);
  line1 = askText(screen, "LINE 1: ");
  line2 = askText(screen, "LINE 2: ");
  screen.line();
  screen.line();
}

}  // namespace

int sysopUtility(PlainConsole& screen, platform::Clock& clock) {
  int status = 0;
  try {
    for (;;) {
      screen.clearScreen();
      screen.color(10, 7);
      screen.line("Q&Z Lotto! Utility Program v1.0");
      screen.line();
      screen.color(7, 0);
      screen.line("[1] Reset the door from SCRATCH");
      screen.line("[2] Make your QZLOTTO.CFG file");
      screen.line("[3] Make your SYSOP.CFG file");
      screen.line("[4] QUIT");
      screen.line();
      screen.color(12, 0);
      float choice = askNumber(screen, "Selection ---> ");
      if (choice == 1) {
        status = std::max(status, resetGame(screen, clock));
      } else if (choice == 2) {
        form("qzlotto.cfg", [&] { writeDoorConfig(screen); });
      } else if (choice == 3) {
        form("sysop.cfg", [&] { writeSysopConfig(screen); });
      } else if (choice == 4) {
        return status;
      }
    }
  } catch (const UtilityInputEnded&) {
    return status;
  }
}

int resetGame(PlainConsole& screen, platform::Clock& clock) {
  screen.clearScreen();
  screen.color(7, 0);
  int status = 0;
  {
    platform::GameLock lock;
    reportRecovery(lock);
    platform::removeStaleTemporaryFiles();
    SysopConfig config = loadSysopConfig();
    const auto started = clock.now();
    platform::Journal journal(
        lock, "reset of " + platform::dateText(started) + " " + platform::timeText(started));
    screen.line("Resetting the Q&Z LOTTO Door -- please wait....");
    screen.line("Resetting the DAY to DAY Winners....");
    resetDayFiles(journal);
    screen.line("Adding a note to the SYSOP.LOG....");
    appendResetNote(clock.now(), journal);
    screen.line("Deleting the tickets file....");
    show(screen, deleteCommand("tickets.dat", journal));
    screen.line("Deleting the LOTTO.LOG file....");
    show(screen, deleteCommand(kGameLogName, journal));
    screen.line("Resetting last nights winner....");
    saveMatchCounts({}, journal);
    // A new installation can be played before its first drawing.
    if (!journal.exists("lnum.dat")) saveWinningNumbers({}, journal);
    screen.line("Resetting door stats....");
    saveGameStats({}, journal);
    screen.line("Resetting player fields....");
    resetEnteredToday(kResetPlaceholder, journal);
    screen.line("Making 7-day log....");
    show(screen, joinSevenDayList(journal));
    saveBulletinText(false, journal);
    screen.line("Writing new bulletins....");
    show(screen, rebuildBulletins(config, journal));
    saveResetResults(clock.now(), journal);
    status = reportBulletins(journal.commit());
  }
  screen.line("Complete!!");
  askText(screen, "PRESS [ENTER] TO CONTINUE");
  return status;
}

void writeDoorConfig(PlainConsole& screen) {
  screen.clearScreen();
  screen.line();
  screen.line();
  heading(screen, 1, "Now setting up your configuration file!");
  screen.line();
  screen.line();
  heading(screen, 15, "Enter the complete PATH to your caller information file:");
  screen.line("(DOOR.SYS, CALLINFO.BBS, etc....)");
  screen.color(7, 0);
  DoorConfig config;
  config.dropFilePath = askText(screen, "PATH ---> ");
  screen.line();
  heading(screen, 15, "Enter your BBS Name:");
  screen.color(7, 0);
  config.bbsName = askText(screen, "BBS ---> ");
  screen.line();
  heading(screen, 15, "Enter the SysOp's first name:");
  screen.color(7, 0);
  config.sysopFirstName = askText(screen, "BBS ---> ");
  screen.line();
  heading(screen, 15, "Enter the SysOp's last name:");
  screen.color(7, 0);
  config.sysopLastName = askText(screen, "BBS ---> ");
  screen.line();
  saveDoorConfig(config);
}

void writeSysopConfig(PlainConsole& screen) {
  SysopConfig config;
  screen.clearScreen();
  screen.line();
  screen.line();
  heading(screen, 9, "Now setting up your SYSOP configuration file!");
  screen.line();
  askPrize(screen, 4, config.prize4Line1, config.prize4Line2);
  askPrize(screen, 5, config.prize5Line1, config.prize5Line2);
  askPrize(screen, 6, config.prize6Line1, config.prize6Line2);
  heading(screen, 15, "Enter the complete PATH to your color bulletin:");
  screen.color(7, 0);
  config.colorBulletinPath = askText(screen, "PATH ---> ");
  screen.line();
  heading(screen, 15, "Enter the complete PATH to your mono bulletin:");
  screen.color(7, 0);
  config.monoBulletinPath = askText(screen, "PATH ---> ");
  screen.line();
  heading(screen, 9, "Now you must decide what the HIGH NUMBER will be. Please consult");
  screen.line("the documentation for setting this!");
  screen.line();
  screen.color(7, 0);
  config.highNumber = askWhole(screen, "HIGH NUMBER --->", kLeastHighNumberForTickets,
                               "The HIGH NUMBER must be a whole number of at least " +
                                   std::to_string(kLeastHighNumberForTickets) + ".");
  screen.line();
  screen.line();
  heading(screen, 15, "How many tickets per day may a player purchase?");
  screen.color(7, 0);
  config.ticketsPerDay =
      askWhole(screen, "Tickets --->", 0, "Tickets per day must be a whole number of 0 or more.");
  screen.line();
  screen.line();
  heading(screen, 13, "That's it!");
  heading(screen, 12, "Saving your SYSOP.CFG file.....");
  saveSysopConfig(config);
}

}  // namespace qz::game
