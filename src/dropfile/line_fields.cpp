#include "dropfile/line_fields.h"

#include <type_traits>
#include <variant>

#include "storage/files.h"

namespace qz::dropfile {

namespace {

template <class Field>
LineField numberField(int line, Field readInto, Field writeFrom) {
  using Value = std::remove_reference_t<decltype(std::declval<CallerRecord&>().*readInto)>;
  return {line,
          [readInto](CallerRecord& r, const std::string& s) {
            r.*readInto = saturate<Value>(numericValue(s));
          },
          [writeFrom](const CallerRecord& r) { return numberText(r.*writeFrom); }};
}

template <class Value>
LineField carriedNumberLine(int line) {
  return {line,
          [line](CallerRecord& r, const std::string& s) {
            r.carriedLines[line] = static_cast<i32>(saturate<Value>(numericValue(s)));
          },
          [line](const CallerRecord& r) { return carriedText(r, line); }};
}

}  // namespace

LineField textLine(int line, TextField field) {
  return {line, [field](CallerRecord& r, const std::string& s) { r.*field = s; },
          [field](const CallerRecord& r) { return r.*field; }};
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

LineField carriedShortLine(int line) {
  return carriedNumberLine<i16>(line);
}
LineField carriedLongLine(int line) {
  return carriedNumberLine<i32>(line);
}

std::string carriedText(const CallerRecord& r, int line) {
  auto it = r.carriedLines.find(line);
  if (it == r.carriedLines.end()) return {};
  if (const auto* text = std::get_if<std::string>(&it->second)) return *text;
  return numberText(std::get<i32>(it->second));
}

void parseLines(const LineFormat& format, CallerRecord& r, std::string_view bytes,
                platform::Clock& clock) {
  if (format.before != nullptr) format.before(r, clock);
  DropLines lines(bytes, format.lineCount, format.strip);
  r.linesRead = lines.size();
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
      if (field.write && field.line >= 1 && field.line <= count) {
        out[static_cast<std::size_t>(field.line - 1)] = field.write(r);
      }
    }
  }
  if (format.emptyLastLineDropped && !out.empty() && out.back().empty()) out.pop_back();
  return platform::crlfLines(out);
}

}  // namespace qz::dropfile
