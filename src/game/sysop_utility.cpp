/*
 * Runs the sysop's menu, a loop that reads a number and either resets the game or fills in one of
 * two configuration files, until 4 is chosen or the input ends. The reset holds the game lock,
 * stages the changes of its steps in one journal and commits them together after the last step.
 * The forms open no journal here: their questions point into a local config object, which is saved
 * once the last one is answered.
 */
#include "game/sysop_utility.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "game/run_report.h"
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
#include "storage/files.h"
#include "storage/game_lock.h"
#include "storage/journal.h"
#include "system/runtime_error.h"

namespace qz::game {

namespace {

using namespace gamedata;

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
    // ProgramEnd takes the place of UtilityInputEnded because sysopUtility catches the latter as a
    // normal quit and would return its own status, which may be 0.
    throw ProgramEnd{1};
  }
}

void heading(PlainConsole& screen, int fg, std::string_view text) {
  // The colour stays set after the line, so what is printed next has it too until another color
  // call.
  screen.color(fg, 0);
  screen.line(text);
}

// A prize's first line comes with the prize's heading; its second follows on.
Question prizeLine1(int matches, std::string& into) {
  // The question keeps a pointer to the caller's string, which must therefore outlive the call to
  // ask.
  return {.heading = {"Enter your prize for hitting " + std::to_string(matches) +
                          " numbers in the daily drawing! You have",
                      "TWO lines for the information -- it will be automatically centered in",
                      "the door.", ""},
          .prompt = "LINE 1: ",
          .into = &into,
          .emptyLinesAfter = 0};
}

Question prizeLine2(std::string& into) {
  return {.prompt = "LINE 2: ", .into = &into, .emptyLinesAfter = 2};
}

// One step of the reset: the line that says it, the step, then what the step could not do.
struct ResetStep {
  // Only a view: the text must live as long as the step, as the literals in resetGame do.
  std::string_view says;
  std::function<void(Problems&)> run;
};

}  // namespace

int sysopUtility(PlainConsole& screen, platform::Clock& clock) {
  // The worst status of the resets made in this session: after a 1, a later reset that yields 0
  // does not hide it.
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
      // Compared exactly as a float: 2 opens the door's form, while 2.5 or 9 matches no branch and
      // the menu is drawn again.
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
    // The end of the input at the menu counts as choosing QUIT. A form's does not come here, as
    // form has already turned it into ProgramEnd.
    return status;
  }
}

int resetGame(PlainConsole& screen, platform::Clock& clock) {
  screen.clearScreen();
  screen.color(7, 0);
  int status = 0;
  try {
    requireGameDirectory();
    // Declared before the journal, so it outlives it. Both are local to the try block and gone
    // before the ENTER prompt, so a waiting sysop does not keep the game locked.
    platform::GameLock lock;
    reportRecovery(lock);
    platform::removeStaleTemporaryFiles();
    // Read before the journal is opened, so that a fault in sysop.cfg stops the reset with no
    // change staged.
    SysopConfig config = loadSysopConfig();
    const auto started = clock.now();
    platform::Journal journal(
        lock, "reset of " + platform::dateText(started) + " " + platform::timeText(started));
    screen.line("Resetting the Q&Z LOTTO Door -- please wait....");
    // The order matters: the day files are reset before the seven-day list is joined from them,
    // and the bulletin text is saved before the bulletins are rebuilt. The lambdas capture by
    // reference, so they must run while journal and config are alive.
    const ResetStep steps[] = {
        {"Resetting the DAY to DAY Winners....", [&](Problems&) { resetDayFiles(journal); }},
        {"Adding a note to the SYSOP.LOG....",
         [&](Problems&) { appendResetNote(clock.now(), journal); }},
        {"Deleting the tickets file....",
         [&](Problems& problems) { problems = deleteCommand("tickets.dat", journal); }},
        {"Deleting the LOTTO.LOG file....",
         [&](Problems& problems) { problems = deleteCommand(kGameLogName, journal); }},
        {"Resetting last nights winner....",
         [&](Problems&) {
           // The counts go back to the empty value a nightly run starts from. An lnum.dat already
           // there is kept, with the numbers of the last drawing.
           saveMatchCounts({}, journal);
           // A new installation can be played before its first drawing.
           if (!journal.exists("lnum.dat")) saveWinningNumbers({}, journal);
         }},
        {"Resetting door stats....", [&](Problems&) { saveGameStats({}, journal); }},
        {"Resetting player fields....",
         [&](Problems&) { resetEnteredToday(kResetPlaceholder, journal); }},
        {"Making 7-day log....",
         [&](Problems& problems) {
           problems = joinSevenDayList(journal);
           // The same false the nightly run passes when no ticket had four or more matches.
           saveBulletinText(false, journal);
         }},
        {"Writing new bulletins....",
         [&](Problems& problems) {
           problems = rebuildBulletins(config, journal);
           saveResetResults(clock.now(), journal);
         }},
    };
    for (const auto& step : steps) {
      screen.line(step.says);
      // A new list for each step, so that one step's problems are not shown again under the next.
      Problems problems;
      step.run(problems);
      show(screen, problems);
    }
    // Until here the steps have only staged their changes. A bulletin that could not be written
    // makes the status 1 but does not stop the reset.
    status = reportBulletins(journal.commit());
    reportLeftOver(screen, journal.leftOver());
  } catch (const RuntimeError& error) {
    showFault(screen, error);
    // Rethrown after being shown, because sysopUtility handles only the end of the input: a fault
    // in the reset ends the whole utility, not just this menu choice.
    throw;
  }
  screen.line("Complete!!");
  // Holds the messages on the screen, which the menu clears as soon as this returns; the answer
  // itself is not used.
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
  // Starts from the defaults and not from the saved file, so each run of the form replaces all the
  // settings. It must stay in place while the questions point into it.
  DoorConfig config;
  const Question questions[] = {
      {.heading = {"Enter the complete PATH to your caller information file:",
                   "(DOOR.SYS, CALLINFO.BBS, etc....)"},
       .prompt = "PATH ---> ",
       .into = &config.dropFilePath},
      {.heading = {"Enter your BBS Name:"}, .prompt = "BBS ---> ", .into = &config.bbsName},
      {.heading = {"Enter the SysOp's first name:"},
       .prompt = "BBS ---> ",
       .into = &config.sysopFirstName},
      {.heading = {"Enter the SysOp's last name:"},
       .prompt = "BBS ---> ",
       .into = &config.sysopLastName},
  };
  // If the input ends in here, the exception skips the save below and the file keeps its old
  // contents.
  ask(screen, questions);
  saveDoorConfig(config);
}

void writeSysopConfig(PlainConsole& screen) {
  SysopConfig config;
  screen.clearScreen();
  screen.line();
  screen.line();
  heading(screen, 9, "Now setting up your SYSOP configuration file!");
  screen.line();
  // The HIGH NUMBER is bounded on both sides, the tickets per day only from below, where 0 is
  // allowed.
  const Question questions[] = {
      prizeLine1(4, config.prize4Line1),
      prizeLine2(config.prize4Line2),
      prizeLine1(5, config.prize5Line1),
      prizeLine2(config.prize5Line2),
      prizeLine1(6, config.prize6Line1),
      prizeLine2(config.prize6Line2),
      {.heading = {"Enter the complete PATH to your color bulletin:"},
       .prompt = "PATH ---> ",
       .into = &config.colorBulletinPath},
      {.heading = {"Enter the complete PATH to your mono bulletin:"},
       .prompt = "PATH ---> ",
       .into = &config.monoBulletinPath},
      {.headingColor = 9,
       .heading = {"Now you must decide what the HIGH NUMBER will be. Please consult",
                   "the documentation for setting this!", ""},
       .prompt = "HIGH NUMBER --->",
       .into = &config.highNumber,
       .least = kLeastHighNumberForTickets,
       .most = kMostHighNumberForTickets,
       .refusal = "The HIGH NUMBER must be a whole number of at least " +
                  std::to_string(kLeastHighNumberForTickets) + ".",
       .refusalAbove = "The HIGH NUMBER can be at most " +
                       std::to_string(kMostHighNumberForTickets) +
                       ": a ticket's numbers are shown with two digits.",
       .emptyLinesAfter = 2},
      {.heading = {"How many tickets per day may a player purchase?"},
       .prompt = "Tickets --->",
       .into = &config.ticketsPerDay,
       .least = 0,
       .refusal = "Tickets per day must be a whole number of 0 or more.",
       .emptyLinesAfter = 2},
  };
  ask(screen, questions);
  heading(screen, 13, "That's it!");
  heading(screen, 12, "Saving your SYSOP.CFG file.....");
  // Reached only when all the questions were answered; the form's single write to the file.
  saveSysopConfig(config);
}

}  // namespace qz::game
