/*
 * Turns a command line into a running visit: it checks the system, fills the caller record from
 * fixed local values or from the configuration and drop files, settles whether the visit is local,
 * and opens a line for a remote caller. The steps share `Visit`, and their order matters, since
 * the configuration file supplies the drop file's path and stays open for further lines. Failures
 * are kept as text by noteFailure. Those found here end through endProgram or doorExit, while a
 * RuntimeError is noted and then passed to the error handler.
 */
#include "door/door_start_up.h"

#include <sys/utsname.h>
#include <cstdlib>
#include <memory>

#include "door/caller_line_choice.h"
#include "door/door_exit.h"
#include "door/drop_file_reports.h"
#include "door/error_banner.h"
#include "door/framework_errors.h"
#include "door/get_input.h"
#include "door/time_guard.h"
#include "door/visit.h"
#include "dropfile/drop_file.h"
#include "dropfile/drop_lines.h"
#include "gamedata/door_config.h"
#include "screen/display.h"
#include "screen/screen_io.h"
#include "screen/time_counters.h"
#include "storage/files.h"
#include "system/clock.h"
#include "system/dos_text.h"
#include "system/standard_descriptors.h"
#include "terminal/console.h"

namespace qz {

namespace {

constexpr int kRequiredMajorVersion = 3;

// Environment variables a BBS names its directories and node by.
constexpr const char* kPathVariables[] = {"PCBDRIVE", "PCBDIR", "PCBNODE", "WCNODEID"};

// An unset variable reads as empty text, so callers need no null test; its placeholder in a path
// simply vanishes.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// If uname fails the release is empty, which majorVersion turns into 0, so the system check
// refuses it.
std::string unameRelease() {
  utsname names{};
  return ::uname(&names) == 0 ? names.release : "";
}

// Throws instead of exiting, so the stack unwinds and runDoor can return 1 as the exit status.
[[noreturn]] void endProgram() {
  throw ProgramEnd{1};
}

void requireRecentSystem(Visit& v) {
  // The machine may supply its own release function; without one, uname is asked.
  auto* kernelRelease = v.machine.kernelRelease;
  const std::string release = kernelRelease != nullptr ? kernelRelease() : unameRelease();
  if (majorVersion(release) >= kRequiredMajorVersion) return;
  noteFailure(v, "kernel release " + release + ": older than version 3");
  if (platform::Console* c = localConsole(v)) {
    c->beep();
    c->clear();
    c->lineEnd();
    c->write("This program requires the use of DOS 3.x and above!!");
    c->beep();
  }
  Delay(v, 3);
  doorExit(v, ExitMode::NoGoodbye);
}

// Stands in for the drop file on a LOCAL start, so no file is read. The "LOCAL" connect speed
// matters beyond display: completeCallerRecord derives localMode from it again.
void setUpLocalVisit(Visit& v) {
  const platform::LocalTime now = v.machine.clock->now();
  const std::string date = platform::dateText(now);  // MM-DD-YYYY
  CallerRecord& r = v.caller;
  r.userName = "SysOp";
  r.firstName = "SysOp";
  r.bbsName = "Local";
  r.minutesLeft = 999;
  r.timesOn = 1;
  r.comPort = 1;
  r.localMode = true;
  r.nodeNumber = 1;
  r.screenDisplay = true;
  r.logonTimeText = platform::timeText(now).substr(0, 5);
  r.logonMinute = dropfile::hhmmMinutes(r.logonTimeText);
  // Cuts MM-DD-YYYY down to MMDDYY: "03-09-2024" gives "03" + "09" + "24", that is "030924".
  r.lastDateOn = date.substr(0, 2) + date.substr(3, 2) + date.substr(8, 2);
  r.connectSpeed = "LOCAL";
  r.portSpeed = "LOCAL";
  r.ansiTerminal = true;
  r.colorGraphics = true;
}

// The failure line is noted before the banner, so the reason is kept even when there is no local
// console to show it on.
[[noreturn]] void noConfigurationFile(Visit& v) {
  noteFailure(v, "command line: no door configuration file named");
  showErrorBanner(v, "No Configuration file has been specified!");
  Delay(v, 3);
  endProgram();
}

// Reached when readDropFile returns false. The message stays up for the Delay before the program
// ends with status 1.
[[noreturn]] void configurationError(Visit& v) {
  noteFailure(v, "drop file " + v.caller.dropFilePath +
                     ": not one of USERS.SYS, PCBOARD.SYS, DOOR.SYS, DOOR32.SYS, CALLINFO.BBS, "
                     "USERINFO.DAT, DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, GTUSER.BBS, TRIBBS.SYS");
  if (platform::Console* c = localConsole(v)) {
    c->beep();
    c->lineEnd();
    c->write("Configuration error!  You must specify the path to one of the following:");
    c->lineEnd();
    c->write("USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,");
    c->lineEnd();
    c->write("DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, GTUSER.BBS, or TRIBBS.SYS.");
    c->lineEnd();
  }
  Delay(v, 3);
  endProgram();
}

// The drop-file path as written, with the BBS's variables put in. Only the format test looks
// at it upper-cased; the file is opened under this name.
std::string dropFilePathFrom(const std::string& written) {
  std::string path = written;
  for (const char* name : kPathVariables) {
    const std::string placeholder = std::string("%") + name + "%";
    // The search runs on an upper-cased copy, so %pcbnode% matches too, while the replacement
    // leaves the rest of the path's case alone. With PCBNODE=2, "/bbs/node%PCBNODE%/DOOR.SYS"
    // becomes "/bbs/node2/DOOR.SYS". One occurrence of each variable is replaced.
    const std::size_t at = platform::upperCase(path).find(placeholder);
    if (at != std::string::npos) path.replace(at, placeholder.size(), environment(name));
  }
  return path;
}

void readDoorConfiguration(Visit& v, const std::string& path) {
  // Owned by the visit, not by this function, because readCallerFromBbs goes on reading lines from
  // the same open file.
  v.door.configFile = std::make_unique<gamedata::DoorConfigFile>(path);
  const gamedata::DoorConfig& config = v.door.configFile->values();
  CallerRecord& r = v.caller;
  r.dropFilePath = dropFilePathFrom(config.dropFilePath);
  r.bbsName = config.bbsName;
  r.sysopFirstName = config.sysopFirstName;
  r.sysopLastName = config.sysopLastName;
  r.sysopName = r.sysopFirstName + " " + r.sysopLastName;
}

// GTUSER.BBS names neither port nor node: the configuration file's lines 5 and 6 do.
void readGtuserPortAndNode(Visit& v) {
  // The node line is read only after a port line was found. Lines "2" and "3" give port 2 and node
  // 3; a value of zero or below becomes 1.
  CallerRecord& r = v.caller;
  std::string line;
  if (v.door.configFile->nextLine(line)) {
    r.comPortText = line;
    r.comPort = dropfile::saturate<i16>(dropfile::numericValue(line));
    if (v.door.configFile->nextLine(line))
      r.nodeNumber = dropfile::saturate<i16>(dropfile::numericValue(line));
  }
  if (r.comPort <= 0) r.comPort = 1;
  if (r.nodeNumber <= 0) r.nodeNumber = 1;
}

void readCallerFromBbs(Visit& v, const std::string& configPath) {
  readDoorConfiguration(v, configPath);
  // Must come before nextCharsetLine: both read onward in the same file, and for this format the
  // port and node lines stand first.
  if (dropFileKindFor(platform::upperCase(v.caller.dropFilePath)) == kDropGtuserBbs) {
    readGtuserPortAndNode(v);
  }
  // Can only switch UTF-8 on. A setting already made from the command line is never cleared here.
  if (v.door.configFile->nextCharsetLine() == gamedata::CallerCharset::Utf8) v.caller.utf8 = true;
  DropFileReports reports(v);
  if (!readDropFile(v.caller, {*v.machine.clock, &reports})) configurationError(v);
}

void completeCallerRecord(Visit& v) {
  CallerRecord& r = v.caller;
  if (r.firstName.empty()) {
    // "JANE DOE" gives "JANE"; a name without a blank leaves firstName empty.
    const std::size_t blank = r.userName.find(' ');
    if (blank != std::string::npos) r.firstName = r.userName.substr(0, blank);
  }
  // A line named on the command line is what the sysop set up: it wins over a drop file that
  // says local (hosts write that for a door on standard input/output). LOCAL wins over both.
  const DoorCommandLine& words = v.door.StartCommandLine;
  const bool lineNamed = !words.local && (words.fossil || words.connect);
  // A drop file speed of "LOCAL" with `fossil` set gives a remote visit; with `local` set as well,
  // lineNamed is false and the visit stays local.
  r.localMode = r.connectSpeed == "LOCAL" && !lineNamed;
}

// FD puts the caller on standard input/output: without both descriptors there is nobody to play
// with, so nothing is read and nothing recorded.
void requireStandardLine(Visit& v, const DoorCommandLine& words) {
  if (!words.fossil || words.local) return;
  for (int fd : {0, 1}) {
    if (!platform::closedAtStart(fd)) continue;
    noteFailure(v, "standard input/output: descriptor " + std::to_string(fd) + " not open");
    endProgram();
  }
}

void startUp(Visit& v, const DoorCommandLine& words) {
  // Stored before anything can fail, because failureLine compares an error's file with this
  // configPath.
  v.door.StartCommandLine = words;
  requireStandardLine(v, words);
  requireRecentSystem(v);
  CallerRecord& r = v.caller;
  r.timeAdjustment = 0;
  // The idle and visit times count from here, so these are set before the files are read.
  r.doorStartMinute = static_cast<i16>(platform::minutesSinceMidnight(v.machine.clock->now()));
  v.input.LastKeyTime = SecondsNow(v);
  v.timing.DoorActive = 1;
  v.timing.CarrierGone = 0;
  v.input.ArrowKeys = 0;
  // The environment's IRQ wins over a digit; a negative irqDigit leaves the record's number
  // untouched.
  if (v.door.StartCommandLine.irqFromEnvironment) {
    r.irqNumber = dropfile::saturate<i16>(dropfile::numericValue(environment("IRQ")));
  } else if (v.door.StartCommandLine.irqDigit >= 0) {
    r.irqNumber = static_cast<i16>(v.door.StartCommandLine.irqDigit);
  }
  if (v.door.StartCommandLine.fossil) r.useFossil = true;
  r.utf8 = v.door.StartCommandLine.utf8;
  if (v.door.StartCommandLine.local) {
    setUpLocalVisit(v);
  } else {
    if (v.door.StartCommandLine.configPath.empty()) noConfigurationFile(v);
    readCallerFromBbs(v, v.door.StartCommandLine.configPath);
  }
  completeCallerRecord(v);
  UpdateTimeCounters(v);
  // Depends on the localMode just settled, and runs before ClearScreen so that the first screen
  // already has its console.
  if (r.localMode && v.door.takeTerminalForLocalVisit) v.door.takeTerminalForLocalVisit();
  ClearScreen(v, 0);
  // A local visit has no caller's line to open, so start-up ends here.
  if (r.localMode) return;
  openCallerLine(v, chooseLineKind(r, v.door.StartCommandLine));
}

}  // namespace

void noteFailure(Visit& v, const std::string& line) {
  v.door.startUpFailures.push_back(line);
}

std::string failureLine(Visit& v, const RuntimeError& error, const char* step) {
  std::string line;
  // An error without a file is named by `step`; otherwise the file is matched against the two
  // paths start-up knows, and any other is given bare.
  if (error.file.empty()) {
    line = step;
  } else if (error.file == v.door.StartCommandLine.configPath) {
    line = "door configuration file " + error.file;
  } else if (error.file == v.caller.dropFilePath) {
    line = "drop file " + error.file;
  } else {
    line = error.file;
  }
  line += ": " + std::string(errorName(error.code));
  if (error.code == kErrInputPastEnd && error.file == v.door.StartCommandLine.configPath) {
    line += " (it needs four lines)";
  }
  return line;
}

int majorVersion(const std::string& release) {
  // "6.1.0-generic" is cut at the first dot to "6" and gives 6; without a dot the whole text is
  // taken.
  return static_cast<int>(dropfile::numericValue(release.substr(0, release.find('.'))));
}

void doorStartUp(Visit& v, const std::string& commandLine) {
  doorStartUp(v, parseDoorCommandLine(commandLine));
}

void doorStartUp(Visit& v, const DoorCommandLine& words) {
  routeRuntimeErrors(v, [&] {
    try {
      startUp(v, words);
    } catch (const RuntimeError& error) {
      // Noted here, while the error still carries its file name; the rethrow then reaches
      // routeRuntimeErrors, which passes on only location and code.
      noteFailure(v, failureLine(v, error, "start-up"));
      throw;
    }
  });
}

void CloseFile1(Visit& v) {
  // Resetting an empty pointer does nothing, so a second call is harmless.
  v.door.configFile.reset();
}

}  // namespace qz
