// The words of a door visit's command line. A Linux path holds "/" and words such as "local", so
// the words count only when they stand alone between blanks.
#pragma once

#include <string>

namespace qz {

struct DoorCommandLine {
  std::string configPath;           // the first word, as written: the door configuration file
  bool local = false;               // the word LOCAL
  bool fossil = false;              // the word FD: the caller is on standard input/output
  int irqDigit = -1;                // the digit of a word "/n" (-1: none)
  bool irqFromEnvironment = false;  // "%IRQ%" with "/" or "*": the number in IRQ
  bool connect = false;             // a word CONNECT=<address>: connect to the host's port
  std::string connectAddress;       // what follows "CONNECT=", as written
  bool utf8 = false;                // the word UTF8: the caller's terminal takes UTF-8
};

DoorCommandLine parseDoorCommandLine(const std::string& commandLine);

}  // namespace qz
