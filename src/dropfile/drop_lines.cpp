/*
 * Cuts the raw bytes of a text drop file into numbered lines and turns pieces of text into
 * numbers, times and back again. A DropLines is filled once by its constructor and then read by
 * line number, while the text helpers answer with whatever part exists instead of failing. Times
 * rest on numericValue, which hhmmMinutes calls on both ends of HH:MM; setLogonTime stores the
 * text and its minute together so the two agree.
 */
#include "dropfile/drop_lines.h"

#include <algorithm>

#include "storage/files.h"
#include "system/clock.h"

namespace qz::dropfile {

namespace {

// Far beyond any field; keeps the digit loop from overflowing.
constexpr std::int64_t kNumberCeiling = 1'000'000'000'000'000LL;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

DropLines::DropLines(std::string_view bytes, int count, bool strip) {
  // Only the lines the format has are taken, however many the file holds.
  std::string_view text = platform::textPart(bytes);
  bool lf = false;
  while (!text.empty() && size() < count) {
    const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
    std::string_view line = text.substr(0, end);
    lines_.push_back(strip ? stripBlanks(line) : std::string(line));
    std::size_t next = end;
    if (next < text.size() && text[next] == '\r') {
      ++next;
      if (next < text.size() && text[next] == '\n') {
        ++next;
        lf = true;
      } else {
        crOnly_ = true;
      }
    } else if (next < text.size()) {
      ++next;
      lf = true;
    }
    text.remove_prefix(next);
  }
  // One lone CR is not enough: a single LF or CR LF among the lines taken turns the flag off. A
  // last line that simply runs out counts neither way, and text with no line end at all leaves it
  // false.
  crOnly_ = crOnly_ && !lf;
}

const std::string& DropLines::operator[](int n) const {
  static const std::string kMissing;
  if (n < 1 || n > size()) return kMissing;
  return lines_[static_cast<std::size_t>(n - 1)];
}

std::string leftPart(std::string_view text, std::size_t count) {
  return std::string(text.substr(0, std::min(count, text.size())));
}

std::string rightPart(std::string_view text, std::size_t count) {
  return count >= text.size() ? std::string(text) : std::string(text.substr(text.size() - count));
}

std::string midPart(std::string_view text, std::size_t start, std::size_t count) {
  if (start < 1 || start > text.size()) return {};
  return std::string(text.substr(start - 1, count));
}

std::int64_t numericValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::int64_t whole = 0;
  while (i < text.size() && isDigit(text[i])) {
    whole = std::min(kNumberCeiling, whole * 10 + (text[i] - '0'));
    ++i;
  }
  // Only the first digit of the fraction decides the rounding.
  if (i + 1 < text.size() && text[i] == '.' && isDigit(text[i + 1]) && text[i + 1] >= '5') {
    whole = std::min(kNumberCeiling, whole + 1);
  }
  // The sign goes on after the rounding, so halves move away from zero on both sides: "-2.5" gives
  // 2, then 3, then -3.
  return negative ? -whole : whole;
}

std::int64_t floorDivide(std::int64_t value, std::int64_t by) {
  std::int64_t q = value / by;
  // Division truncates toward zero, so a remainder with unlike signs means the quotient is one too
  // high: -7 by 2 gives -3, corrected to -4.
  return (value % by != 0 && (value < 0) != (by < 0)) ? q - 1 : q;
}

i16 hhmmMinutes(std::string_view text) {
  // "9:05" works too: its first two characters "9:" read as 9 because the digits stop at the
  // colon, giving 9 x 60 + 5 = 545.
  return saturate<i16>(numericValue(leftPart(text, 2)) * 60 + numericValue(rightPart(text, 2)));
}

void setLogonTime(CallerRecord& r, const std::string& hhmm) {
  r.logonTimeText = hhmm;
  r.logonMinute = hhmmMinutes(hhmm);
}

std::string numberText(std::int64_t value) {
  return std::to_string(value);
}

std::string signedNumberText(std::int64_t value) {
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

std::string currentHhMm(platform::Clock& clock) {
  return leftPart(platform::timeText(clock.now()), 5);
}

i16 currentMinuteOfDay(platform::Clock& clock) {
  return saturate<i16>(platform::minutesSinceMidnight(clock.now()));
}

}  // namespace qz::dropfile
