// Helpers for the drop-file tests: the fixtures, a fixed clock, record field tables and the
// lines a writer is expected to change.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "caller/caller_record.h"
#include "dropfile/drop_file.h"
#include "dropfile/drop_formats.h"
#include "support/temp_dir.h"
#include "system/clock.h"
#include "system/runtime_error.h"

namespace qz::test {

inline std::string fixture(const std::string& name) {
  return readBytes(std::string(QZ_FIXTURES) + "/dropfile/" + name);
}

// The clock stands at 10:10:00 on 20 December 2026 for every drop-file test.
class FixedClock {
 public:
  FixedClock() : clock_({2026, 12, 20, 10, 10, 0}) {}
  platform::FakeClock& clock() { return clock_; }
  // What the readers and writers that need the time take.
  operator platform::Clock&() { return clock_; }

 private:
  platform::FakeClock clock_;
};

// Lines of DOS text, as the test reads them itself.
inline std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

inline std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\r\n";
  return out;
}

// The text with its line ends made lone CRs, as some hosts write them.
inline std::string crOnly(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    if (c != '\n') out += c;
  }
  return out;
}

// The fixture's text with the given lines (numbered from 1) replaced.
inline std::string withLines(const std::string& bytes, const std::map<int, std::string>& changes) {
  std::vector<std::string> lines = linesOf(bytes);
  for (const auto& [n, text] : changes) {
    if (static_cast<std::size_t>(n) > lines.size()) lines.resize(static_cast<std::size_t>(n));
    lines[static_cast<std::size_t>(n - 1)] = text;
  }
  return crlf(lines);
}

inline std::string asText(const std::string& s) {
  return s;
}
inline std::string asText(const char* s) {
  return s;
}
inline std::string asText(bool flag) {
  return flag ? "true" : "false";
}
template <class T>
std::string asText(T value) {
  return std::to_string(value);
}

// One expected field of a record: its name, how to read it and the value it must hold.
struct Expect {
  std::string name;
  std::function<std::string(const CallerRecord&)> actual;
  std::string expected;
};

#define QZ_FIELD(field, value)                                                                    \
  ::qz::test::Expect {                                                                            \
#field,                                                                                       \
        [](const ::qz::CallerRecord& r) { return ::qz::test::asText(r.field); },                  \
                                                                              ::qz::test::asText( \
                                                                                  value)          \
  }

inline void expectFields(const CallerRecord& r, const std::vector<Expect>& table) {
  for (const auto& e : table) EXPECT_EQ(e.actual(r), e.expected) << e.name;
}

inline CallerRecord parsedBy(DropFileKind kind, const std::string& bytes,
                             const std::string& path = "") {
  CallerRecord r;
  r.dropFilePath = path;
  FixedClock clock;
  parseDropText(kind, r, bytes, clock);
  return r;
}

// One line of a fixture replaced: the field value it must give and the line written back.
struct LineCase {
  int line;
  std::string text;
  std::function<std::string(const CallerRecord&)> field;
  std::string value;
  std::optional<std::string> writtenBack;  // not checked when absent
};

inline void expectLineCases(DropFileKind kind, const std::string& fixtureName,
                            const std::vector<LineCase>& cases) {
  for (const auto& c : cases) {
    CallerRecord r = parsedBy(kind, withLines(fixture(fixtureName), {{c.line, c.text}}));
    EXPECT_EQ(c.field(r), c.value) << "line " << c.line << " [" << c.text << "]";
    if (c.writtenBack) {
      std::vector<std::string> out = linesOf(formatDropText(kind, r));
      ASSERT_GE(out.size(), static_cast<std::size_t>(c.line));
      EXPECT_EQ(out[static_cast<std::size_t>(c.line - 1)], *c.writtenBack)
          << "line " << c.line << " [" << c.text << "]";
    }
  }
}

// Reads the drop file at `path`, telling `reporter`; the exit code the program ends with, -1 when
// it does not end.
inline int exitCodeOfRead(const std::string& path, DropFileReporter* reporter = nullptr) {
  CallerRecord r;
  r.dropFilePath = path;
  FixedClock clock;
  try {
    readDropFile(r, {clock, reporter});
  } catch (const ProgramEnd& end) {
    return end.exitCode;
  }
  return -1;
}

// What a visit of the game changes: the time left, the security level and the local toggles.
inline void visit(CallerRecord& r) {
  r.minutesLeftNow = 45;
  r.securityLevel = 20;
  r.printerOn = true;
  r.pageBell = false;
  r.ansiTerminal = true;
  r.colorGraphics = true;
}

}  // namespace qz::test
