// The reading rules every text drop file shares: lines numbered from 1 up to the format's count,
// blanks stripped, a missing line empty; a number is the text's leading numeric part, rounded;
// HH:MM is minutes since midnight.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "system/dos_text.h"

#include "caller/caller_record.h"
#include "system/clock.h"

namespace qz::dropfile {

class DropLines {
 public:
  DropLines() = default;
  // The first `count` lines of DOS text (CR LF, LF or a lone CR ends a line, Ctrl-Z ends it);
  // with `strip`, each line without the blanks at both ends.
  DropLines(std::string_view bytes, int count, bool strip);

  // Line n, counted from 1; empty text for a line the file lacks.
  const std::string& operator[](int n) const;
  // How many lines the file had, at most the count.
  int size() const { return static_cast<int>(lines_.size()); }
  // Every line that was read ended in a lone CR (as some hosts write them).
  bool crOnly() const { return crOnly_; }

 private:
  std::vector<std::string> lines_;
  bool crOnly_ = false;
};

using platform::stripBlanks;
using platform::stripLeadingBlanks;
using platform::stripTrailingBlanks;
using platform::upperCase;

// Parts of a text that never fail: what lies outside the text is simply not there.
std::string leftPart(std::string_view text, std::size_t count);
std::string rightPart(std::string_view text, std::size_t count);
std::string midPart(std::string_view text, std::size_t start, std::size_t count);  // start from 1

// The leading numeric part (blanks before it skipped, an optional sign, digits, a fraction),
// rounded to the nearest integer, halves away from zero; 0 when the text holds no number there.
// Absurdly long digit runs saturate instead of overflowing.
std::int64_t numericValue(std::string_view text);

// A value held in a narrower field: clamped to that field's range.
template <class T>
T saturate(std::int64_t value) {
  if (value < std::numeric_limits<T>::min()) return std::numeric_limits<T>::min();
  if (value > std::numeric_limits<T>::max()) return std::numeric_limits<T>::max();
  return static_cast<T>(value);
}

// The quotient rounded down, also for negative values.
std::int64_t floorDivide(std::int64_t value, std::int64_t by);

// HH:MM as minutes since midnight: the number of the first two characters x 60 + the number of
// the last two.
i16 hhmmMinutes(std::string_view text);
// The logon time: its HH:MM text, and the minute of the day it is counted from.
void setLogonTime(CallerRecord& r, const std::string& hhmm);

// A number as the drop files write it: decimal, no blanks; with a sign blank, one blank before a
// value that is not negative.
std::string numberText(std::int64_t value);
std::string signedNumberText(std::int64_t value);

// The current time of day as HH:MM (the first five characters of HH:MM:SS), and minutes since
// midnight, from `clock`.
std::string currentHhMm(platform::Clock& clock);
i16 currentMinuteOfDay(platform::Clock& clock);

}  // namespace qz::dropfile
