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

// `text` on the console's status row over what is there, the cursor and colour kept, until the
// row is painted again.
std::string statusRowNotice(std::string text);

// The line the console and the error log get when the console cannot be offered to watchers
// (`why`: the folder's or the socket's fault).
std::string notOfferedLine(const std::string& why);

}  // namespace qz
