// The line tables of the text drop files: for each line, how the reader takes it into the caller
// record and what the writer writes back. A format is its table plus the few steps around it.
#pragma once

#include <functional>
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

// Text as read, written as held.
LineField textLine(int line, TextField field);
// A number: read as its numeric value, written in decimal. The writer may take another field (the
// time left is read into minutesLeft and written from minutesLeftNow).
LineField numberLine(int line, ShortField field);
LineField numberLine(int line, LongField field);
LineField numberLine(int line, ShortField readInto, ShortField writeFrom);
// Yes when the line is exactly "Y"; written "Y" or "N".
LineField yesNoLine(int line, FlagField field);
// "Y" or "N", as the yes/no lines spell a flag.
std::string yesNoText(bool flag);
// Lines the door does not use, written back in the same place.
LineField carriedTextLine(int line);
LineField carriedShortLine(int line);  // a 16-bit number
LineField carriedLongLine(int line);   // a 32-bit number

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
