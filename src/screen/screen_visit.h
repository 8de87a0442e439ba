// What the screen layer sees of a door visit: the caller record, the screen state and the
// machine the visit runs on. The door's Visit extends it with the input, time and door states.
#pragma once

#include "caller/caller_record.h"
#include "screen/screen_state.h"
#include "terminal/platform.h"

namespace qz {

struct ScreenVisit {
  explicit ScreenVisit(platform::Machine m = {}) : machine(std::move(m)) {}
  virtual ~ScreenVisit() = default;
  ScreenVisit(const ScreenVisit&) = delete;
  ScreenVisit& operator=(const ScreenVisit&) = delete;

  CallerRecord caller;
  ScreenState screen;
  platform::Machine machine;
};

}  // namespace qz
