/*
 * Gives the time of day and measures waits, either from the machine or from a start time in the
 * environment. With such a start, now() adds the scaled monotonic time since construction to it,
 * reckoned as UTC so that no zone or daylight change intrudes; otherwise it reads the real-time
 * clock in the local zone. The speed multiplies elapsed time and divides waits. FakeClock keeps
 * its time of day and its monotonic count in two separate counters.
 */
#include "system/clock.h"

#include <time.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace qz::platform {

namespace {

std::int64_t toEpochSeconds(const LocalTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  // timegm carries over a day the month doesn't have: 2026-02-31, which parseLocalTime accepts,
  // becomes 3 March.
  return static_cast<std::int64_t>(timegm(&tm));
}

LocalTime fromEpochSeconds(std::int64_t seconds) {
  std::time_t value = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&value, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

timespec realTime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts;
}

// The N of a trailing " xN" (1 to 1000), else 1.
std::int64_t speedOf(const std::string& text) {
  const std::size_t mark = text.rfind(" x");
  if (mark == std::string::npos) return 1;
  // With no digits after the mark strtol gives 0, which the range check turns into 1.
  const long value = std::strtol(text.c_str() + mark + 2, nullptr, 10);
  return value >= 1 && value <= 1000 ? value : 1;
}

std::int64_t steadyMillis() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

std::int32_t secondsSinceMidnight(const LocalTime& t) {
  return t.hour * 3600 + t.minute * 60 + t.second;
}

std::int32_t minutesSinceMidnight(const LocalTime& t) {
  return t.hour * 60 + t.minute;
}

std::string dateText(const LocalTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.month % 100, t.day % 100, t.year % 10000);
  return buf;
}

std::string timeText(const LocalTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
  return buf;
}

std::optional<LocalTime> parseLocalTime(const std::string& text) {
  LocalTime t;
  int used = 0;
  // The six conversions alone are counted, as %n adds nothing to the result. Text after the
  // seconds is ignored, which lets " frozen" or " x60" follow.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &t.year, &t.month, &t.day, &t.hour,
                  &t.minute, &t.second, &used) != 6) {
    return std::nullopt;
  }
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
      t.second > 59) {
    return std::nullopt;
  }
  return t;
}

SystemClock::SystemClock() : startMillis_(steadyMillis()) {
  if (const char* value = std::getenv("QZLOTTO_CLOCK")) {
    std::string text(value);
    base_ = parseLocalTime(text);
    frozen_ = text.find("frozen") != std::string::npos;
    // Without a base the speed stays 1, and speedOf never gives less, so the divisions by it never
    // meet zero.
    if (base_) speed_ = speedOf(text);
  }
}

std::int64_t SystemClock::elapsedMillis() const {
  return frozen_ ? 0 : (steadyMillis() - startMillis_) * speed_;
}

LocalTime SystemClock::now() {
  if (base_) return fromEpochSeconds(toEpochSeconds(*base_) + elapsedMillis() / 1000);
  // Not time(): it reads a coarser clock that can still give the second before the one
  // clock_gettime has reached, and millisToNextSecond waits by clock_gettime.
  const timespec ts = realTime();
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// Freezing stops only the time of day: this count, and so the ticks, still run.
std::int64_t SystemClock::monotonicMillis() {
  return startMillis_ + (steadyMillis() - startMillis_) * speed_;
}

void SystemClock::sleepMillis(std::int64_t ms) {
  // Rounded up so a sleep is never short: at speed 60, 1000 ms becomes 17 real ms, or 1020 scaled,
  // where 16 would give only 960.
  ms = (ms + speed_ - 1) / speed_;
  if (ms <= 0) return;
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000)};
  // nanosleep writes the time left back into ts, so a signal only resumes the rest of the sleep.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

std::int64_t SystemClock::millisToNextSecond() {
  // Also rounded up, to wake no earlier than the new second: at speed 60 with 1500 ms elapsed, 500
  // remain and the wait is 9 real ms.
  if (base_) return frozen_ ? 1000 : (1000 - elapsedMillis() % 1000 + speed_ - 1) / speed_;
  return 1000 - realTime().tv_nsec / 1000000;
}

FakeClock::FakeClock(LocalTime start) {
  set(start);
}

LocalTime FakeClock::now() {
  return fromEpochSeconds(epochMillis_ / 1000);
}

// Leaves millis_ alone, so changing the time of day never makes the monotonic count jump.
void FakeClock::set(const LocalTime& t) {
  epochMillis_ = toEpochSeconds(t) * 1000;
}

void FakeClock::advanceMillis(std::int64_t ms) {
  epochMillis_ += ms;
  millis_ += ms;
}

}  // namespace qz::platform
