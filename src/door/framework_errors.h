// Run-time errors inside a framework operation go to the error handler, which reports them on
// the local console, logs them and ends the program; the game's own steps let them through.
#pragma once

#include "door/visit.h"
#include "screen/error_handler.h"
#include "system/runtime_error.h"

namespace qz {

template <class Body>
void routeRuntimeErrors(Visit& v, Body&& body) {
  try {
    body();
  } catch (const RuntimeError& error) {
    ErrorHandler(v, error.location, error.code);
  }
}

}  // namespace qz
