#include "platform/platform.h"

#include "platform/caller_line.h"
#include "platform/clock.h"

namespace qz::platform {

namespace {

Platform& defaults() {
  static SystemClock clock;
  static NoLine line;
  static Platform platform{&clock, &line, nullptr, nullptr};
  return platform;
}

Platform* installed = nullptr;

}  // namespace

Platform& current() {
  return installed != nullptr ? *installed : defaults();
}

void install(const Platform& platform) {
  static Platform holder;
  holder = platform;
  Platform& base = defaults();
  if (holder.clock == nullptr) holder.clock = base.clock;
  if (holder.line == nullptr) holder.line = base.line;
  installed = &holder;
}

}  // namespace qz::platform
