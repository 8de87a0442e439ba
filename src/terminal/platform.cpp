/*
 * Builds a Machine whose clock and line are usable at once: a null clock is replaced by a
 * SystemClock and a null line by a NoLine, while a null console or shell stays null.
 */
#include "terminal/platform.h"

namespace qz::platform {

Machine::Machine() : Machine(nullptr, nullptr, nullptr, nullptr) {}

Machine::Machine(std::unique_ptr<Clock> clock_, std::unique_ptr<CallerLine> line_,
                 std::unique_ptr<Console> console_, std::unique_ptr<Shell> shell_)
    : clock(clock_ != nullptr ? std::move(clock_) : std::make_unique<SystemClock>()),
      line(line_ != nullptr ? std::move(line_) : std::make_unique<NoLine>()),
      console(std::move(console_)),
      shell(std::move(shell_)) {}

Machine::Machine(Machine&&) noexcept = default;
Machine& Machine::operator=(Machine&&) noexcept = default;
Machine::~Machine() = default;

}  // namespace qz::platform
