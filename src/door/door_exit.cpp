#include "door/door_exit.h"

#include "door/caller_line_choice.h"
#include "door/door_start_up.h"
#include "door/error_banner.h"
#include "door/framework_errors.h"
#include "door/time_guard.h"
#include "dropfile/drop_file.h"
#include "dropfile/drop_lines.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos_text.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "screen/display.h"
#include "screen/screen_io.h"

namespace qz {

namespace {

void returningToDos() {
  if (platform::Console* c = localConsole()) {
    c->lineEnd();
    c->write("Returning you to DOS");
    c->lineEnd();
  }
}

void sayGoodbye() {
  NewLines(1);
  Display("Thank you for using ^" + Caller.doorTitle + "^",
          {.fg = 14, .newline = true, .center = true, .markup = true});
  NewLines(1);
  Display("Please wait while |" + platform::stripBlanks(Caller.bbsName) + "| reloads.",
          {.fg = 11, .center = true, .markup = true});
  Display(" ", {.fg = 15, .newline = true});
}

void errorWritingSystemFile() {
  showErrorBanner("Error writing System File!!");
  Delay(4);
}

void logRecordedError() {
  if (Door.LastRuntimeError.code == 0) return;
  const platform::LocalTime now = platform::current().clock->now();
  platform::appendLines("PORTCO.ERR",
                        portcoErrorLine(Door.LastRuntimeError.code, Door.LastRuntimeError.location,
                                        platform::dateText(now), platform::timeText(now)) +
                            "\r\n");
}

}  // namespace

std::string portcoErrorLine(i16 code, i16 location, const std::string& date,
                            const std::string& time) {
  return "Portico: ERROR # " + dropfile::signedNumberText(code) + "  AT LINE " +
         dropfile::signedNumberText(location) + "  ON " + date + " AT " + time;
}

void doorExit(const std::string& mode) {
  routeRuntimeErrors([&] {
    CloseFile1();
    if (Door.StartCommandLine.local) {
      returningToDos();
    } else {
      if (mode == "Y" || mode == "y") sayGoodbye();
      if (!writeDropFile()) errorWritingSystemFile();
    }
    logRecordedError();
    if (Caller.localMode == 0) releaseCallerLine();
    CloseFile1();
  });
  throw ProgramEnd{0};
}

}  // namespace qz
