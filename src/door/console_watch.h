// What the door tells watchers of its console (qzlotto WATCH and WHO) beyond the screen itself.
#pragma once

#include <string>

namespace qz {

struct Visit;

// The visit as qzlotto WHO lists it, as fields split by tabs: node, caller's name, minutes in
// the door, minutes left, the prompt waited at, seconds since the caller's last key.
std::string watchStatusFields(Visit& v);

// The shell key as a watcher's keyboard gives it, and what the watcher sees instead of a shell:
// the shell needs the door's own terminal.
std::string shellKey();
std::string shellRefusedNotice();

}  // namespace qz
