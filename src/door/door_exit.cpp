/*
 * Ends a visit in a fixed order: farewell, drop file, error log, then the caller's line. leave()
 * does these steps under routeRuntimeErrors, and doorExit() finally throws ProgramEnd, which
 * runDoor() turns into the exit status. An error recorded earlier travels in the door state's
 * LastRuntimeError until it is logged here.
 */
#include "door/door_exit.h"

#include "door/caller_line_choice.h"
#include "door/door_start_up.h"
#include "door/error_banner.h"
#include "door/framework_errors.h"
#include "door/time_guard.h"
#include "door/visit.h"
#include "dropfile/drop_file.h"
#include "dropfile/drop_lines.h"
#include "screen/display.h"
#include "screen/screen_io.h"
#include "storage/files.h"
#include "system/clock.h"
#include "system/dos_text.h"
#include "terminal/console.h"

namespace qz {

namespace {

void returningToDos(Visit& v) {
  if (platform::Console* c = localConsole(v)) {
    c->lineEnd();
    c->write("Returning you to DOS");
    c->lineEnd();
  }
}

void sayGoodbye(Visit& v) {
  NewLines(v, 1);
  Display(v, "Thank you for using ^" + v.caller.doorTitle + "^",
          {.fg = 14, .newline = true, .center = true, .markup = true});
  NewLines(v, 1);
  Display(v, "Please wait while |" + platform::stripBlanks(v.caller.bbsName) + "| reloads.",
          {.fg = 11, .center = true, .markup = true});
  Display(v, " ", {.fg = 15, .newline = true});
}

void errorWritingSystemFile(Visit& v) {
  showErrorBanner(v, "Error writing System File!!");
  Delay(v, 4);
}

void logRecordedError(Visit& v) {
  // Code 0 means that no error was recorded.
  if (v.door.LastRuntimeError.code == 0) return;
  const platform::LocalTime now = v.machine.clock->now();
  platform::appendLines(
      "PORTCO.ERR", portcoErrorLine(v.door.LastRuntimeError.code, v.door.LastRuntimeError.location,
                                    platform::dateText(now), platform::timeText(now)) +
                        "\r\n");
}

void leave(Visit& v, ExitMode mode) {
  CloseFile1(v);
  // The command line's LOCAL word decides here, not the record's localMode: such a visit writes no
  // drop file.
  if (v.door.StartCommandLine.local) {
    returningToDos(v);
  } else {
    if (mode == ExitMode::Goodbye) sayGoodbye(v);
    // Written for both exit modes, so a lost carrier still hands the caller's record back to the
    // host.
    if (!writeDropFile(v.caller, *v.machine.clock)) errorWritingSystemFile(v);
  }
  logRecordedError(v);
  // Closed only now because the goodbye lines need an open line.
  if (!v.caller.localMode) releaseCallerLine(v);
  CloseFile1(v);
}

}  // namespace

std::string portcoErrorLine(i16 code, i16 location, const std::string& date,
                            const std::string& time) {
  return "Portico: ERROR # " + dropfile::signedNumberText(code) + "  AT LINE " +
         dropfile::signedNumberText(location) + "  ON " + date + " AT " + time;
}

void recordExitFailure(Visit& v, const RuntimeError& error) {
  // Only stored here; logRecordedError() writes it out during the exit, and a later error replaces
  // it.
  v.door.LastRuntimeError = {error.code, error.location};
  noteFailure(v, failureLine(v, error, "exit"));
}

void doorExit(Visit& v, ExitMode mode) {
  routeRuntimeErrors(v, [&] {
    try {
      leave(v, mode);
    } catch (const RuntimeError& error) {
      // The host logs standard error: the write-back that failed is said there too.
      noteFailure(v, failureLine(v, error, "exit"));
      // Passes the same error on to routeRuntimeErrors once it is noted.
      throw;
    }
  });
  throw ProgramEnd{0};
}

}  // namespace qz
