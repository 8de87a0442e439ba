// The line tables of the text drop files: for each line, how the reader takes it into the caller
// record and what the writer writes back. A format is its table plus the few steps around it.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "caller/caller_record.h"
#include "dropfile/drop_lines.h"
#include "system/clock.h"

namespace qz::dropfile {

using FromLine = std::function<void(CallerRecord&, const std::string&)>;
using ToLine = std::function<std::string(const CallerRecord&)>;

struct LineField {
  int line = 0;   // from 1
  FromLine read;  // empty: the line is not read
  ToLine write;   // empty: the line is written empty
};

using TextField = std::string CallerRecord::*;
using ShortField = i16 CallerRecord::*;
using LongField = i32 CallerRecord::*;
using FlagField = bool CallerRecord::*;

// The numeric value of line `line` as a field of type T holds it; a value outside T's range is
// refused (a DropFileRefusal naming the line), never cut to fit.
[[noreturn]] void refuseNumber(int line, const std::string& text, std::int64_t min,
                               std::int64_t max);
template <class T>
T numberIn(int line, const std::string& text) {
  const std::int64_t value = numericValue(text);
  if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) {
    refuseNumber(line, text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
  }
  return static_cast<T>(value);
}

// Text as read, written as held.
LineField textLine(int line, TextField field);
// A name: read as text, written back as the drop file spelt it (see spelledAsRead).
LineField nameLine(int line, TextField field);
// The drop file's own spelling of a name the visit holds made fit, also after the game has
// upper-cased it; any other text as it is.
std::string spelledAsRead(const CallerRecord& r, const std::string& name);
// A number the door uses: read as its numeric value (refused when the field cannot hold it, see
// numberIn), written in decimal. The writer may take another field (the time left is read into
// minutesLeft and written from minutesLeftNow).
LineField numberLine(int line, ShortField field);
LineField numberLine(int line, LongField field);
LineField numberLine(int line, ShortField readInto, ShortField writeFrom);
// Yes when the line is exactly "Y"; written "Y" or "N".
LineField yesNoLine(int line, FlagField field);
// "Y" or "N", as the yes/no lines spell a flag.
std::string yesNoText(bool flag);
// A number the door does not use: its field takes the value when it can hold it (0 when not),
// and the line goes back as it was read, whatever it holds.
LineField keptNumberLine(int line, ShortField field);
LineField keptNumberLine(int line, LongField field);
// Lines the door does not use, written back in the same place as they were read (the numbers
// among them too: nothing the door does not use is converted).
LineField carriedTextLine(int line);

// The carried value of a line as the writer writes it (empty when none was kept).
std::string carriedText(const CallerRecord& r, int line);

// A text drop file: its line table and the few rules a format has beyond its lines.
struct LineFormat {
  int lineCount = 0;  // the lines read, and written back
  const std::vector<LineField>& (*table)() = nullptr;
  bool strip = true;  // each line read without the blanks at both ends
  void (*before)(CallerRecord&, platform::Clock&) = nullptr;  // values the lines may replace
  // Rules over more than one line.
  void (*after)(CallerRecord&, const DropLines&, platform::Clock&) = nullptr;
  int (*linesWritten)(const CallerRecord&) = nullptr;  // when not always lineCount
  bool emptyLastLineDropped = false;                   // an empty last line not written
};

// The file's first lineCount lines into the record through the table; the record keeps how many
// lines there were and only this file's carried lines.
void parseLines(const LineFormat& format, CallerRecord& r, std::string_view bytes,
                platform::Clock& clock);
// The lines as the table's writers give them, as DOS text.
std::string formatLines(const LineFormat& format, const CallerRecord& r);

}  // namespace qz::dropfile
