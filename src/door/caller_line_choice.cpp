/*
 * Picks the kind of line a visit uses, then opens, refreshes and closes it through the visit's
 * machine. The chosen kind is kept in the door state, where the shared opening step reads it on
 * the first opening and on a refresh alike. An opening that fails ends in CarrierLost.
 */
#include "door/caller_line_choice.h"

#include "door/door_start_up.h"
#include "door/time_guard.h"
#include "door/visit.h"
#include "screen/display.h"

namespace qz {

namespace {

platform::CallerLine& line(Visit& v) {
  return *v.machine.line;
}

void fossilNotInitialized(Visit& v) {
  ClearScreen(v, 0);
  Display(v, "Fossil driver not initialized!",
          {.fg = 12, .blink = true, .row = 10, .newline = true, .center = true});
  Delay(v, 5);
}

// Opens the line as start-up does; true when it is open.
bool openAsStartUpDoes(Visit& v) {
  // Opened before the driver is asked; a wrong answer only shows the notice, and the result stays
  // that of open().
  const bool opened = line(v).open();
  if (v.door.lineKind == LineKind::Stdio) {
    v.caller.fossilSignature = static_cast<i16>(line(v).driverAnswer());
    if (v.caller.fossilSignature != platform::kDriverAnswer) fossilNotInitialized(v);
  }
  return opened;
}

}  // namespace

LineKind chooseLineKind(const CallerRecord& caller, const DoorCommandLine& words) {
  if (caller.localMode) return LineKind::None;
  if (words.connect) return LineKind::Connect;
  if (words.fossil || caller.hostLine == HostLine::Stdio) return LineKind::Stdio;
  // HostLine::SerialDescriptor has no test here and ends as Serial; the descriptor stays in the
  // caller record.
  if (caller.hostLine == HostLine::Socket) return LineKind::Socket;
  return LineKind::Serial;
}

LineKind currentLineKind(Visit& v) {
  return v.door.lineKind;
}

void openCallerLine(Visit& v, LineKind kind) {
  // Set before the opening, which reads it to decide whether to ask for the driver's answer.
  v.door.lineKind = kind;
  if (kind == LineKind::None) return;
  if (v.door.makeCallerLine) {
    v.machine.line = v.door.makeCallerLine(kind, v.caller);
  }
  if (openAsStartUpDoes(v)) return;
  // Standard input/output without its descriptors too: a door that went on would play to
  // nobody until the keyboard time-out.
  const std::string why = line(v).openFailure();
  noteFailure(v, line(v).name() + ": " + (why.empty() ? "cannot be opened" : why));
  CarrierLost(v);
}

void refreshCallerLine(Visit& v, const std::function<void()>& whileClosed) {
  line(v).close();
  whileClosed();
  // The carrier is looked at only when the line did open.
  if (!openAsStartUpDoes(v) || line(v).carrierLost()) CarrierLost(v);
  v.caller.localMode = false;
}

void releaseCallerLine(Visit& v) {
  line(v).close();
}

}  // namespace qz
