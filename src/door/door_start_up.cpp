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
#include "dropfile/drop_file.h"
#include "dropfile/drop_lines.h"
#include "gamedata/door_config.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos_text.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "screen/display.h"
#include "screen/screen_io.h"
#include "screen/time_counters.h"

namespace qz {

namespace {

constexpr int kRequiredMajorVersion = 3;

// Environment variables a BBS names its directories and node by.
constexpr const char* kPathVariables[] = {"PCBDRIVE", "PCBDIR", "PCBNODE", "WCNODEID"};

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string unameRelease() {
  utsname names{};
  return ::uname(&names) == 0 ? names.release : "";
}

[[noreturn]] void endProgram() {
  throw ProgramEnd{1};
}

void requireRecentSystem() {
  auto* kernelRelease = platform::current().kernelRelease;
  const std::string release = kernelRelease != nullptr ? kernelRelease() : unameRelease();
  if (majorVersion(release) >= kRequiredMajorVersion) return;
  noteStartUpFailure("kernel release " + release + ": older than version 3");
  if (platform::Console* c = localConsole()) {
    c->beep();
    c->clear();
    c->lineEnd();
    c->write("This program requires the use of DOS 3.x and above!!");
    c->beep();
  }
  Delay(3);
  doorExit("N");
}

void setUpLocalVisit() {
  const platform::LocalTime now = platform::current().clock->now();
  const std::string date = platform::dateText(now);  // MM-DD-YYYY
  CallerRecord& r = Caller;
  r.userName = "SysOp";
  r.firstName = "SysOp";
  r.bbsName = "Local";
  r.minutesLeft = 999;
  r.timesOn = 1;
  r.comPort = 1;
  r.localMode = 1;
  r.nodeNumber = 1;
  r.screenDisplay = -1;
  r.logonTimeText = platform::timeText(now).substr(0, 5);
  r.logonMinute = dropfile::hhmmMinutes(r.logonTimeText);
  r.lastDateOn = date.substr(0, 2) + date.substr(3, 2) + date.substr(8, 2);
  r.connectSpeed = "LOCAL";
  r.portSpeed = "LOCAL";
  r.ansiTerminal = -1;
  r.colorGraphics = -1;
}

[[noreturn]] void noConfigurationFile() {
  noteStartUpFailure("command line: no door configuration file named");
  showErrorBanner("No Configuration file has been specified!");
  Delay(3);
  endProgram();
}

[[noreturn]] void configurationError() {
  noteStartUpFailure("drop file " + Caller.dropFilePath +
                     ": not one of USERS.SYS, PCBOARD.SYS, DOOR.SYS, DOOR32.SYS, CALLINFO.BBS, "
                     "USERINFO.DAT, DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, GTUSER.BBS, TRIBBS.SYS");
  if (platform::Console* c = localConsole()) {
    c->beep();
    c->lineEnd();
    c->write("Configuration error!  You must specify the path to one of the following:");
    c->lineEnd();
    c->write("USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,");
    c->lineEnd();
    c->write("DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, GTUSER.BBS, or TRIBBS.SYS.");
    c->lineEnd();
  }
  Delay(3);
  endProgram();
}

// The drop-file path as written, with the BBS's variables put in. Only the format test looks
// at it upper-cased; the file is opened under this name.
std::string dropFilePathFrom(const std::string& written) {
  std::string path = written;
  for (const char* name : kPathVariables) {
    const std::string placeholder = std::string("%") + name + "%";
    const std::size_t at = platform::upperCase(path).find(placeholder);
    if (at != std::string::npos) path.replace(at, placeholder.size(), environment(name));
  }
  return path;
}

void readDoorConfiguration(const std::string& path) {
  Door.configFile = std::make_unique<gamedata::DoorConfigFile>(path);
  const gamedata::DoorConfig& config = Door.configFile->values();
  CallerRecord& r = Caller;
  r.dropFilePath = dropFilePathFrom(config.dropFilePath);
  r.bbsName = config.bbsName;
  r.sysopFirstName = config.sysopFirstName;
  r.sysopLastName = config.sysopLastName;
  r.sysopName = r.sysopFirstName + " " + r.sysopLastName;
}

// GTUSER.BBS names neither port nor node: the configuration file's lines 5 and 6 do.
void readGtuserPortAndNode() {
  CallerRecord& r = Caller;
  std::string line;
  if (Door.configFile->nextLine(line)) {
    r.comPortText = line;
    r.comPort = dropfile::saturate<i16>(dropfile::numericValue(line));
    if (Door.configFile->nextLine(line))
      r.nodeNumber = dropfile::saturate<i16>(dropfile::numericValue(line));
  }
  if (r.comPort <= 0) r.comPort = 1;
  if (r.nodeNumber <= 0) r.nodeNumber = 1;
}

void readCallerFromBbs(const std::string& configPath) {
  readDoorConfiguration(configPath);
  if (dropFileKindFor(platform::upperCase(Caller.dropFilePath)) == kDropGtuserBbs) {
    readGtuserPortAndNode();
  }
  if (Door.configFile->nextCharsetLine() == gamedata::CallerCharset::Utf8) Caller.utf8 = true;
  if (!readDropFile()) configurationError();
}

void completeCallerRecord() {
  CallerRecord& r = Caller;
  if (r.firstName.empty()) {
    const std::size_t blank = r.userName.find(' ');
    if (blank != std::string::npos) r.firstName = r.userName.substr(0, blank);
  }
  r.localMode = r.connectSpeed == "LOCAL" ? 1 : 0;
}

void startUp(const std::string& commandLine) {
  installDropFileReports();
  Door.StartCommandLine = parseDoorCommandLine(commandLine);
  requireRecentSystem();
  CallerRecord& r = Caller;
  r.timeAdjustment = 0;
  r.doorStartMinute =
      static_cast<i16>(platform::minutesSinceMidnight(platform::current().clock->now()));
  Input.LastKeyTime = SecondsNow();
  Timing.DoorActive = 1;
  Timing.CarrierGone = 0;
  Input.ArrowKeys = 0;
  if (Door.StartCommandLine.irqFromEnvironment) {
    r.irqNumber = dropfile::saturate<i16>(dropfile::numericValue(environment("IRQ")));
  } else if (Door.StartCommandLine.irqDigit >= 0) {
    r.irqNumber = static_cast<i16>(Door.StartCommandLine.irqDigit);
  }
  if (Door.StartCommandLine.fossil) r.useFossil = 1;
  r.utf8 = Door.StartCommandLine.utf8;
  if (Door.StartCommandLine.local) {
    setUpLocalVisit();
  } else {
    if (Door.StartCommandLine.configPath.empty()) noConfigurationFile();
    readCallerFromBbs(Door.StartCommandLine.configPath);
  }
  completeCallerRecord();
  UpdateTimeCounters();
  ClearScreen(0);
  if (r.localMode == 1) return;
  openCallerLine(chooseLineKind(r, Door.StartCommandLine));
}

// A run-time error of start-up, as the line on standard error gives it.
std::string failureLine(const RuntimeError& error) {
  std::string line;
  if (error.file.empty()) {
    line = "start-up";
  } else if (error.file == Door.StartCommandLine.configPath) {
    line = "door configuration file " + error.file;
  } else if (error.file == Caller.dropFilePath) {
    line = "drop file " + error.file;
  } else {
    line = error.file;
  }
  line += ": " + std::string(errorName(error.code));
  if (error.code == kErrInputPastEnd && error.file == Door.StartCommandLine.configPath) {
    line += " (it needs four lines)";
  }
  return line;
}

}  // namespace

void noteStartUpFailure(const std::string& line) {
  Door.startUpFailures.push_back(line);
}

int majorVersion(const std::string& release) {
  return static_cast<int>(dropfile::numericValue(release.substr(0, release.find('.'))));
}

void doorStartUp(const std::string& commandLine) {
  routeRuntimeErrors([&] {
    try {
      startUp(commandLine);
    } catch (const RuntimeError& error) {
      noteStartUpFailure(failureLine(error));
      throw;
    }
  });
}

void CloseFile1() {
  Door.configFile.reset();
}

}  // namespace qz
