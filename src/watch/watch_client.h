// qzlotto WATCH and qzlotto WHO, run in the game directory: the sysop's console of a running
// door visit on any terminal of the machine, and the list of the visits running.
#pragma once

#include <cstdio>

namespace qz::watch {

// Attaches the terminal on standard input/output to node `node`'s console (0: the one visit
// running, or the one the sysop picks from the list; the sysop picks too when several visits
// claim node `node`) until Ctrl-], SIGHUP, SIGTERM, SIGINT or SIGQUIT, or the visit's end. A
// door is trusted only when it runs as the game directory's owner or as root. The exit status:
// 0, or 1 with one line on standard error.
int watchConsole(int node);

// One line per running visit on `out` (with a heading; visits that claim one node number are
// told apart by their process, and a line says so); the exit status: 1 with a line on standard
// error when a node or the list is refused this account.
int listVisits(std::FILE* out);

}  // namespace qz::watch
