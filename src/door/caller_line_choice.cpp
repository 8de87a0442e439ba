#include "door/caller_line_choice.h"

#include "door/door_start_up.h"
#include "door/time_guard.h"
#include "platform/platform.h"
#include "screen/display.h"

namespace qz {

namespace {

platform::CallerLine& line() {
  return *platform::current().line;
}

void fossilNotInitialized() {
  ClearScreen(0);
  Display("Fossil driver not initialized!",
          {.fg = 12, .blink = true, .row = 10, .newline = true, .center = true});
  Delay(5);
}

// Opens the line as start-up does; true when it is open.
bool openAsStartUpDoes() {
  const bool opened = line().open();
  if (Door.lineKind == LineKind::Stdio) {
    Caller.fossilSignature = static_cast<i16>(line().driverAnswer());
    if (Caller.fossilSignature != platform::kDriverAnswer) fossilNotInitialized();
  }
  return opened;
}

}  // namespace

LineKind chooseLineKind(const CallerRecord& caller, const DoorCommandLine& words) {
  if (caller.localMode == 1) return LineKind::None;
  if (words.connect) return LineKind::Connect;
  if (words.fossil || caller.hostLine == HostLine::Stdio) return LineKind::Stdio;
  if (caller.hostLine == HostLine::Socket) return LineKind::Socket;
  return LineKind::Serial;
}

LineKind currentLineKind() {
  return Door.lineKind;
}

void openCallerLine(LineKind kind) {
  Door.lineKind = kind;
  if (kind == LineKind::None) return;
  if (Door.makeCallerLine) {
    Door.ownedLine = Door.makeCallerLine(kind, Caller);
    platform::current().line = Door.ownedLine.get();
  }
  // Without its descriptors the stdio line goes on, as a door without its driver did; the
  // periodic reopen finds the caller missing.
  if (openAsStartUpDoes()) return;
  const std::string why = line().openFailure();
  noteStartUpFailure(line().name() + ": " + (why.empty() ? "cannot be opened" : why));
  if (kind != LineKind::Stdio) CarrierLost();
}

void refreshCallerLine(const std::function<void()>& whileClosed) {
  line().close();
  whileClosed();
  if (!openAsStartUpDoes() || line().carrierLost()) CarrierLost();
  Caller.localMode = 0;
}

void releaseCallerLine() {
  platform::CallerLine* installed = platform::current().line;
  if (installed != nullptr) installed->close();
  if (Door.ownedLine != nullptr && installed == Door.ownedLine.get()) {
    platform::current().line = &platform::noLine();
    Door.ownedLine.reset();
  }
}

}  // namespace qz
