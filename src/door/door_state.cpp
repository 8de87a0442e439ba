#include "door/door_state.h"

#include "door/get_input.h"
#include "door/time_guard.h"
#include "gamedata/door_config.h"
#include "platform/platform.h"
#include "screen/screen_state.h"

namespace qz {

DoorState::DoorState() = default;
DoorState::~DoorState() = default;
DoorState::DoorState(DoorState&&) noexcept = default;
DoorState& DoorState::operator=(DoorState&&) noexcept = default;

void offerConsoleOnce() {
  if (!Door.offerConsole) return;
  const std::function<void()> offer = std::move(Door.offerConsole);
  Door.offerConsole = nullptr;
  offer();
}

void freshDoorVisit() {
  if (Door.ownedLine != nullptr && platform::current().line == Door.ownedLine.get()) {
    platform::current().line = &platform::noLine();
  }
  Caller = CallerRecord{};
  Screen = ScreenState{};
  Input = InputState{};
  Timing = TimeState{};
  Door = DoorState{};
}

}  // namespace qz
