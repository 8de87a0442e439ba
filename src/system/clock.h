// The one clock of the program: the time of day, the date, the PC-style tick count and waiting.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qz::platform {

struct LocalTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

std::int32_t secondsSinceMidnight(const LocalTime& t);
std::int32_t minutesSinceMidnight(const LocalTime& t);
std::string dateText(const LocalTime& t);  // MM-DD-YYYY
std::string timeText(const LocalTime& t);  // HH:MM:SS

// Parses "YYYY-MM-DD HH:MM:SS"; nothing when the text is not of that form.
std::optional<LocalTime> parseLocalTime(const std::string& text);

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime now() = 0;
  // Milliseconds of a monotonic clock; only differences mean anything.
  virtual std::int64_t monotonicMillis() = 0;
  virtual void sleepMillis(std::int64_t ms) = 0;
  // Milliseconds of real time until the time of day reaches its next whole second (1..1000), so
  // a wait in poll() can wake exactly when now() changes.
  virtual std::int64_t millisToNextSecond() { return 1000; }
  // Milliseconds of real time one second of the time of day lasts (at most: a wait of whole
  // seconds from the next one never ends after the second it is for).
  virtual std::int64_t millisPerSecond() { return 1000; }

  // The PC timer tick, 18.2 a second, counted from the monotonic clock.
  std::int64_t ticks() { return ticksAt(monotonicMillis()); }
  static constexpr std::int64_t ticksAt(std::int64_t millis) { return millis * 182 / 10000; }
  // The first millisecond of the monotonic clock at which ticksAt reaches `tick`.
  static constexpr std::int64_t millisOfTick(std::int64_t tick) {
    return (tick * 10000 + 181) / 182;
  }
};

// The machine's clock. QZLOTTO_CLOCK="YYYY-MM-DD HH:MM:SS" starts the time of day there instead
// (for demonstrations and tests); a trailing " frozen" stops it there, a trailing " xN" runs it,
// its ticks and its sleeps N times as fast (so that minutes of idleness take seconds). The time
// of day and the wait for its next second are read from one clock, so a wait that ends at a new
// second always finds that second.
class SystemClock final : public Clock {
 public:
  SystemClock();
  LocalTime now() override;
  std::int64_t monotonicMillis() override;
  void sleepMillis(std::int64_t ms) override;
  std::int64_t millisToNextSecond() override;
  std::int64_t millisPerSecond() override { return frozen_ ? 1000 : 1000 / speed_; }

 private:
  // Milliseconds of the time of day since the start (QZLOTTO_CLOCK only).
  std::int64_t elapsedMillis() const;

  std::optional<LocalTime> base_;
  bool frozen_ = false;
  std::int64_t speed_ = 1;
  std::int64_t startMillis_ = 0;
};

// A clock that only moves when told to; sleeping moves it.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(LocalTime start = {2026, 12, 20, 12, 0, 0});
  LocalTime now() override;
  std::int64_t monotonicMillis() override { return millis_; }
  void sleepMillis(std::int64_t ms) override { advanceMillis(ms); }
  std::int64_t millisToNextSecond() override { return 1000 - epochMillis_ % 1000; }

  void set(const LocalTime& t);
  void advanceSeconds(std::int64_t s) { advanceMillis(s * 1000); }
  void advanceMillis(std::int64_t ms);

 private:
  std::int64_t epochMillis_ = 0;  // of the time of day, as if UTC
  std::int64_t millis_ = 0;
};

}  // namespace qz::platform
