// A caller's visit to the game: the door's identity, the framework's start-up, the caller's
// allowance, the once-a-day check, then the menu.
#pragma once

#include <string>

#include "door/command_line.h"

namespace qz::game {

struct GameVisit;

inline constexpr const char* kDoorTitle = "Q&Z Lotto!";
inline constexpr const char* kDoorVersion = " v1.50";
inline constexpr const char* kDoorId = "QZLOT";
inline constexpr int kKeyboardTimeout = 240;

// Runs the visit; it ends through the framework's exit (or a fatal error), never by returning.
void doorVisit(GameVisit& v, const DoorCommandLine& words);
// The same for a command line given as one text.
void doorVisit(GameVisit& v, const std::string& commandLine);

// Trimmed and upper-cased, is the command line exactly LOCAL (the visit then asks for a name)?
bool asksForLocalName(const std::string& commandLine);

}  // namespace qz::game
