// The text conventions every game file follows: CR LF lines, plain lines and plain numbers,
// comma-separated field lines, and the two ways of reading them back (whole lines and fields).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qz::gamedata {

inline constexpr std::string_view kLineEnd = "\r\n";

// A single-precision value in its shortest decimal form, at most 7 significant digits: 49 "49",
// -3 "-3", 0.5 ".5", 12345678 "1.234568E+07".
std::string numberForm(float value);
// A long integer: its digits, with "-" when negative.
std::string numberForm(std::int32_t value);

// How the game shows a number: a sign position (blank, or "-"), then the digits: 12 " 12".
std::string numberText(float value);
std::string numberText(std::int32_t value);

// A number inside a plain line: numberText and one trailing blank: 12 " 12 ".
std::string plainNumber(float value);

// The text as held, then CR LF.
std::string plainLine(std::string_view text);

// Builds one field line: fields separated by commas, text quoted, numbers in their shortest form.
class FieldLine {
 public:
  FieldLine& text(std::string_view value);
  FieldLine& number(float value);
  FieldLine& number(std::int32_t value);
  // The fields, then CR LF.
  std::string line() const { return fields_ + std::string(kLineEnd); }

 private:
  void separate();
  std::string fields_;
  bool first_ = true;
};

// The fields of one line, as field reads take them: blanks before a field are skipped; a field
// that starts with a double quote runs to the closing quote (quotes dropped, a comma inside is
// text, anything after the quote up to the next comma is dropped); any other field runs to the
// next comma or the line end. The comma that ends a field is consumed.
class FieldScanner {
 public:
  explicit FieldScanner(std::string_view line) : line_(line) {}
  // The next field; false when the line holds no further field (a blank line holds none).
  bool next(std::string_view& field);
  // Where scanning stands, and whether the last field ended at a comma (so another may follow).
  std::size_t position() const { return pos_; }
  bool open() const { return open_; }

 private:
  std::string_view line_;
  std::size_t pos_ = 0;
  bool open_ = true;
  bool started_ = false;
};

// A number field that is decimal text and nothing else (blanks around it allowed).
std::optional<float> parseNumber(std::string_view field);

// The value of a number field as a field read takes it: its leading decimal text, 0 without any.
double numberValue(std::string_view field);

// Reads a small game file the way the game does: whole lines and fields, in any mix. Reading past
// the last line is the run-time error "Input Past End", naming the file.
class TextReader {
 public:
  TextReader(std::string name, std::string_view bytes);
  // Reads the whole file; a missing one is "File not found".
  static TextReader open(const std::string& name);

  std::string readLine();
  std::string readField();
  float readNumber();
  // A long integer field, rounded; outside the signed 32-bit range it is "Overflow".
  std::int32_t readLong();
  // Nothing but blanks and line ends is left.
  bool atEnd() const;

 private:
  void skipToField();
  [[noreturn]] void pastEnd() const;

  std::string name_;
  std::string text_;
  std::size_t pos_ = 0;
};

}  // namespace qz::gamedata
