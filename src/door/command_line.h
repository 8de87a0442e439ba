// The words of a door visit's command line. A Linux path holds "/" and words such as "local", so
// the words count only when they stand alone between blanks.
#pragma once

#include <string>
#include <vector>

namespace qz {

struct DoorCommandLine {
  std::string line;                 // the arguments joined by single blanks
  std::string configPath;           // the first word, as written: the door configuration file
  bool local = false;               // the word LOCAL
  bool fossil = false;              // the word FD: the caller is on standard input/output
  int irqDigit = -1;                // the digit of a word "/n" (-1: none)
  bool irqFromEnvironment = false;  // "%IRQ%" with "/" or "*": the number in IRQ
  bool connect = false;             // a word CONNECT=<address>: connect to the host's port
  std::string connectAddress;       // what follows "CONNECT=", as written
  bool utf8 = false;                // the word UTF8: the caller's terminal takes UTF-8
};

// The words of a command line that arrives as one text: the first word is the configuration
// path, so a path cannot hold a blank there.
DoorCommandLine parseDoorCommandLine(const std::string& commandLine);

// The words of the program's arguments, as a Linux host passes them, already split: the first
// argument is the configuration path, whole, blanks and all. Only a single argument that holds a
// blank and names no file is a command line handed over joined, and is taken as such.
DoorCommandLine parseDoorArguments(const std::vector<std::string>& arguments);

}  // namespace qz
