/*
 * Turns a table of line readers and writers into both directions of a text drop file. Small
 * factory functions build the LineField entries, whose lambdas copy the member pointers and line
 * numbers they need and so outlive the call. parseLines hands the lines to the readers, and
 * formatLines asks the writers for them again. Between the two, the caller record holds what must
 * survive the visit: the carried lines, the name spellings and the kind of line end.
 */
#include "dropfile/line_fields.h"

#include <type_traits>

#include "dropfile/require_drop_file.h"
#include "storage/files.h"
#include "system/runtime_error.h"

namespace qz::dropfile {

namespace {

// Field{} is a null member pointer, but it stands only inside decltype, so nothing is
// dereferenced.
template <class Field>
using ValueOf = std::remove_reference_t<decltype(std::declval<CallerRecord&>().*Field{})>;

template <class Field>
LineField numberField(int line, Field readInto, Field writeFrom) {
  return {line,
          [line, readInto](CallerRecord& r, const std::string& s) {
            r.*readInto = numberIn<ValueOf<Field>>(line, s);
          },
          [writeFrom](const CallerRecord& r) { return numberText(r.*writeFrom); }};
}

template <class Field>
LineField keptNumberField(int line, Field field) {
  using Value = ValueOf<Field>;
  return {line,
          [line, field](CallerRecord& r, const std::string& s) {
            const std::int64_t value = numericValue(s);
            // The range is tested before the cast, so a value too large becomes a plain 0 and not
            // a wrapped number. With a 16-bit field, "40000" leaves 0 in the field while the text
            // "40000" is still carried and written back.
            const bool fits = value >= std::numeric_limits<Value>::min() &&
                              value <= std::numeric_limits<Value>::max();
            r.*field = fits ? static_cast<Value>(value) : Value{0};
            r.carriedLines[line] = s;
          },
          [line](const CallerRecord& r) { return carriedText(r, line); }};
}

}  // namespace

LineField textLine(int line, TextField field) {
  return {line, [field](CallerRecord& r, const std::string& s) { r.*field = s; },
          [field](const CallerRecord& r) { return r.*field; }};
}

LineField nameLine(int line, TextField field) {
  return {line, [field](CallerRecord& r, const std::string& s) { r.*field = s; },
          [field](const CallerRecord& r) { return spelledAsRead(r, r.*field); }};
}

std::string spelledAsRead(const CallerRecord& r, const std::string& name) {
  for (const auto& spelling : r.nameSpellings) {
    if (name == spelling.fitted) return spelling.asRead;
    // A name upper-cased since it was read gets the file's spelling upper-cased too. The first
    // entry that matches wins.
    if (name == upperCase(spelling.fitted)) return upperCase(spelling.asRead);
  }
  return name;
}

LineField numberLine(int line, ShortField field) {
  return numberField(line, field, field);
}
LineField numberLine(int line, LongField field) {
  return numberField(line, field, field);
}
LineField numberLine(int line, ShortField readInto, ShortField writeFrom) {
  return numberField(line, readInto, writeFrom);
}

LineField yesNoLine(int line, FlagField field) {
  return {line, [field](CallerRecord& r, const std::string& s) { r.*field = s == "Y"; },
          [field](const CallerRecord& r) { return yesNoText(r.*field); }};
}

std::string yesNoText(bool flag) {
  return flag ? "Y" : "N";
}

LineField carriedTextLine(int line) {
  return {line, [line](CallerRecord& r, const std::string& s) { r.carriedLines[line] = s; },
          [line](const CallerRecord& r) { return carriedText(r, line); }};
}

LineField keptNumberLine(int line, ShortField field) {
  return keptNumberField(line, field);
}
LineField keptNumberLine(int line, LongField field) {
  return keptNumberField(line, field);
}

void refuseNumber(int line, const std::string& text, std::int64_t min, std::int64_t max) {
  throw DropFileRefusal{kErrOverflow,
                        "line " + std::to_string(line) + ": " + std::to_string(numericValue(text)) +
                            " is out of the range " + std::to_string(min) + " to " +
                            std::to_string(max),
                        {}};
}

std::string carriedText(const CallerRecord& r, int line) {
  auto it = r.carriedLines.find(line);
  if (it == r.carriedLines.end()) return {};
  return it->second;
}

void parseLines(const LineFormat& format, CallerRecord& r, std::string_view bytes,
                platform::Clock& clock) {
  // These values must be set first, since the table overwrites them. A line the file lacks still
  // reaches its reader as empty text, which makes a number 0 and a yes/no flag false.
  if (format.before != nullptr) format.before(r, clock);
  DropLines lines(bytes, format.lineCount, format.strip);
  r.linesRead = lines.size();
  r.crLineEnds = lines.crOnly();
  // Cleared before the readers run, because they fill it; lines carried from an earlier file would
  // otherwise be written into this one.
  r.carriedLines.clear();
  if (format.table != nullptr) {
    for (const auto& field : format.table()) {
      if (field.read) field.read(r, lines[field.line]);
    }
  }
  if (format.after != nullptr) format.after(r, lines, clock);
}

std::string formatLines(const LineFormat& format, const CallerRecord& r) {
  const int count = format.linesWritten != nullptr ? format.linesWritten(r) : format.lineCount;
  std::vector<std::string> out(static_cast<std::size_t>(count));
  if (format.table != nullptr) {
    for (const auto& field : format.table()) {
      // A format may write fewer lines than its table describes, so entries past the count are
      // skipped. Lines without a writer keep their place as empty ones.
      if (field.write && field.line >= 1 && field.line <= count) {
        out[static_cast<std::size_t>(field.line - 1)] = field.write(r);
      }
    }
  }
  if (format.emptyLastLineDropped && !out.empty() && out.back().empty()) out.pop_back();
  // A file read with lone CR ends goes back the same way, its last line closed by a CR too.
  if (!r.crLineEnds) return platform::crlfLines(out);
  std::string text;
  for (const auto& line : out) text += line + "\r";
  return text;
}

}  // namespace qz::dropfile
