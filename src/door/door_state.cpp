/*
 * Defines DoorState's special members where DoorConfigFile is complete, as unique_ptr needs to
 * delete it, and runs the console offer once.
 */
#include "door/door_state.h"

#include "door/visit.h"
#include "gamedata/door_config.h"

namespace qz {

DoorState::DoorState() = default;
DoorState::~DoorState() = default;
DoorState::DoorState(DoorState&&) noexcept = default;
DoorState& DoorState::operator=(DoorState&&) noexcept = default;

void offerConsoleOnce(Visit& v) {
  if (!v.door.offerConsole) return;
  const std::function<void()> offer = std::move(v.door.offerConsole);
  // Cleared before the call, so a wait inside the offer cannot start it again.
  v.door.offerConsole = nullptr;
  offer();
}

}  // namespace qz
