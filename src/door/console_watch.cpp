#include "door/console_watch.h"

#include <algorithm>

#include "caller/caller_record.h"
#include "door/door_state.h"
#include "door/get_input.h"
#include "door/time_guard.h"
#include "door/visit.h"
#include "screen/screen_state.h"
#include "screen/time_counters.h"
#include "terminal/scan_code.h"

namespace qz {

namespace {

constexpr char kShellRefused[] =
    " F5: the sysop's shell needs the door's own terminal; it does not run from WATCH.";

std::string withoutTabs(std::string text) {
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n'; }, ' ');
  return text;
}

}  // namespace

std::string watchStatusFields(Visit& v) {
  // The counters as they are this minute, without moving the door's own: the time limit is
  // tested against them as the status line last left them.
  const i16 inDoor = v.screen.MinutesInDoor;
  const i16 used = v.caller.minutesUsed;
  const i16 left = v.caller.minutesLeftNow;
  UpdateTimeCounters(v);
  const std::string minutes =
      std::to_string(v.screen.MinutesInDoor) + "\t" + std::to_string(v.caller.minutesLeftNow);
  v.screen.MinutesInDoor = inDoor;
  v.caller.minutesUsed = used;
  v.caller.minutesLeftNow = left;
  i32 lastKey = v.input.LastKeyTime;
  const i32 idle = secondsSince(lastKey, SecondsNow(v));
  return std::to_string(v.caller.nodeNumber) + "\t" + withoutTabs(v.caller.userName) + "\t" +
         minutes + "\t" + withoutTabs(*v.door.promptName != '\0' ? v.door.promptName : "start") +
         "\t" + std::to_string(idle);
}

std::string shellKey() {
  return std::string{'\0', static_cast<char>(platform::scanByte(platform::ScanCode::F5))};
}

std::string statusRowNotice(std::string text) {
  text.resize(80, ' ');
  // On the status row, the cursor and colour kept: the next repaint of the row covers it.
  return "\x1b"
         "7\x1b[25;1H\x1b[0;30;47m" +
         text +
         "\x1b"
         "8";
}

std::string shellRefusedNotice() {
  return statusRowNotice(kShellRefused);
}

std::string notOfferedLine(const std::string& why) {
  return "Console not offered to WATCH: " + why;
}

}  // namespace qz
