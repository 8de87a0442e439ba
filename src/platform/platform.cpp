/*
 * Holds one process-wide table of platform services: current() yields the installed copy, or the
 * built-in defaults until install() has run.
 */
#include "platform/platform.h"

#include "platform/caller_line.h"
#include "platform/clock.h"

namespace qz::platform {

namespace {

Platform& defaults() {
  static SystemClock clock;
  static Platform platform{&clock, &noLine(), nullptr, nullptr};
  return platform;
}

Platform* installed = nullptr;

}  // namespace

CallerLine& noLine() {
  static NoLine line;
  return line;
}

Platform& current() {
  return installed != nullptr ? *installed : defaults();
}

void install(const Platform& platform) {
  static Platform holder;
  // The copy lets the argument be a temporary, but the objects it points to must outlive their
  // use.
  holder = platform;
  Platform& base = defaults();
  if (holder.clock == nullptr) holder.clock = base.clock;
  if (holder.line == nullptr) holder.line = base.line;
  installed = &holder;
}

}  // namespace qz::platform
