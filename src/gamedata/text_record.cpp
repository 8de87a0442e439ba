/*
 * Turns numbers and text into the lines of the game files and reads them back. Numbers go through
 * numberForm into a FieldLine record, or through numberText and plainNumber into plain lines.
 * TextReader holds a file's text and one position that line reads and field reads both advance; a
 * field read runs a new FieldScanner from there, and number reads pass the field on to
 * numberValue. parseNumber is the strict counterpart, refusing text that numberValue would read in
 * part.
 */
#include "gamedata/text_record.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "storage/files.h"
#include "system/runtime_error.h"

namespace qz::gamedata {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The shortest digits (at most 7) that read back as `value`, and the decimal exponent of the
// first one.
void shortestDigits(float value, std::string& digits, int& exponent) {
  char buf[40];
  // Tries one digit more each time until the text reads back as the same float: 0.5 stops at
  // "5e-01". Seven digits end the search even without a match, so 12345678 becomes "1.234568e+07".
  for (int precision = 1; precision <= 7; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, static_cast<double>(value));
    float back = 0;
    std::from_chars(buf, buf + std::char_traits<char>::length(buf), back);
    if (back == value || precision == 7) break;
  }
  // buf holds d.ddde+XX
  digits.clear();
  const char* p = buf;
  for (; *p != 'e'; ++p) {
    if (isDigit(*p)) digits += *p;
  }
  exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

// The length of the decimal number at the start of `text` ([sign] digits [. digits] [E [sign]
// digits]); 0 when there is none.
std::size_t decimalPrefix(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // Counts digits on both sides of the point, so ".5" and "5." are numbers while "-" and "." are
  // not.
  std::size_t mantissa = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++mantissa;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++mantissa;
  }
  if (mantissa == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // The exponent is scanned with an index of its own and taken only if it has a digit: "12E+3"
    // has length 5, but "12E" has length 2.
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && isDigit(text[j])) {
      while (j < text.size() && isDigit(text[j])) ++j;
      i = j;
    }
  }
  return i;
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Whether decimal text out of a double's range is out of it below: the position of its first
// significant digit, moved by its exponent, is below the decimal point.
bool underflows(std::string_view number) {
  std::size_t i = number.front() == '-' ? 1 : 0;
  // For "0.001E-400" the two zeros after the point give -2 and the exponent makes it -402, so it
  // is too small; "1E400" gives 401, too large.
  long magnitude = 0;  // where the first significant digit stands: 1 for the units
  bool significant = false;
  bool point = false;
  for (; i < number.size() && (isDigit(number[i]) || number[i] == '.'); ++i) {
    if (number[i] == '.') {
      point = true;
    } else if (!significant && number[i] == '0') {
      if (point) --magnitude;
    } else {
      significant = true;
      if (!point) ++magnitude;
    }
  }
  if (i + 1 < number.size() && (number[i] == 'e' || number[i] == 'E')) {
    std::string_view digits = number.substr(i + 1);
    const bool negative = digits.front() == '-';
    if (negative || digits.front() == '+') digits.remove_prefix(1);
    long exponent = 0;
    // An exponent beyond a long is only ever far out either way.
    if (std::from_chars(digits.data(), digits.data() + digits.size(), exponent).ec != std::errc{}) {
      // The exponent's size is unknown here, but its sign alone settles the answer.
      return negative;
    }
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude <= 0;
}

double decimalValue(std::string_view number) {
  // std::from_chars accepts a leading "-" but no "+".
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  double value = 0;
  auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large is infinite; too small to hold (1e-400) is 0, as decimal text reads.
    const double huge = number.front() == '-' ? -HUGE_VAL : HUGE_VAL;
    return underflows(number) ? 0.0 : huge;
  }
  return value;
}

}  // namespace

std::string numberForm(float value) {
  // Also keeps a negative zero from being written with a sign.
  if (value == 0 || !std::isfinite(value)) return "0";
  std::string digits;
  int exponent = 0;
  shortestDigits(std::fabs(value), digits, exponent);
  // Built by appending only: g++ 12 warns falsely (-Wrestrict) on "literal" + string temporaries.
  std::string text = value < 0 ? "-" : "";
  // Plain form serves exponents -4 to 6: 0.00012 is ".00012", while 0.00001 becomes "1E-05".
  if (exponent < -4 || exponent >= 7) {
    text += digits.front();
    if (digits.size() > 1) text.append(".").append(digits, 1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return text.append(exp);
  }
  if (exponent < 0) {
    // No zero stands before the point: 0.05 has digits "5" and exponent -2, so one zero goes in,
    // giving ".05".
    return text.append(".").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
  }
  // The digits before the point: 1200 has digits "12" and exponent 3, so whole is 4 and two zeros
  // are added; 12.5 has "125" and whole 2, so the point goes after "12".
  std::size_t whole = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= whole) return text.append(digits).append(whole - digits.size(), '0');
  return text.append(digits, 0, whole).append(".").append(digits, whole);
}

std::string numberForm(std::int32_t value) {
  return std::to_string(value);
}

std::string numberText(float value) {
  std::string text = value < 0 ? "-" : " ";
  // The sign position is already filled, so numberForm gets the value without its sign.
  return text.append(numberForm(std::fabs(value)));
}

std::string numberText(std::int32_t value) {
  if (value < 0) return std::to_string(value);
  std::string text = " ";
  return text.append(std::to_string(value));
}

std::string plainNumber(float value) {
  return numberText(value) + " ";
}

std::string plainLine(std::string_view text) {
  std::string line(text);
  line += kLineEnd;
  return line;
}

void FieldLine::separate() {
  if (!first_) fields_ += ',';
  first_ = false;
}

// The value must hold no double quote: none is escaped, and FieldScanner would take it for the
// closing one.
FieldLine& FieldLine::text(std::string_view value) {
  separate();
  fields_ += '"';
  fields_ += value;
  fields_ += '"';
  return *this;
}

FieldLine& FieldLine::number(float value) {
  separate();
  fields_ += numberForm(value);
  return *this;
}

FieldLine& FieldLine::number(std::int32_t value) {
  separate();
  fields_ += numberForm(value);
  return *this;
}

bool FieldScanner::next(std::string_view& field) {
  if (!open_) return false;
  while (pos_ < line_.size() && line_[pos_] == ' ') ++pos_;
  if (pos_ == line_.size()) {
    open_ = false;
    // Tells a blank line, which has no field, from a line that ended in a comma: "A," yields "A"
    // and then one empty field.
    if (!started_) return false;
    field = {};  // the empty last field after a comma
    return true;
  }
  started_ = true;
  std::size_t start = pos_;
  std::size_t end = std::string_view::npos;
  if (line_[pos_] == '"') {
    ++start;
    end = line_.find('"', start);
    // Without a closing quote the field is the rest of the line, commas included.
    if (end == std::string_view::npos) {
      field = line_.substr(start);
      pos_ = line_.size();
      open_ = false;
      return true;
    }
    field = line_.substr(start, end - start);
    end = line_.find(',', end + 1);
  } else {
    end = line_.find(',', start);
    // Blanks at the end of an unquoted field are kept; the number conversions trim them.
    field =
        line_.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  }
  if (end == std::string_view::npos) {
    pos_ = line_.size();
    open_ = false;
  } else {
    pos_ = end + 1;
  }
  return true;
}

std::optional<float> parseNumber(std::string_view field) {
  field = trimBlanks(field);
  if (field.empty() || field.size() > 64) return std::nullopt;
  // Ticket numbers are short whole numbers; read those without the general conversion.
  if (field.size() <= 9) {
    // Nine digits make at most 999999999, which cannot overflow 32 bits.
    std::int32_t whole = 0;
    bool digitsOnly = true;
    for (char c : field) {
      if (!isDigit(c)) {
        digitsOnly = false;
        break;
      }
      whole = whole * 10 + (c - '0');
    }
    if (digitsOnly) return static_cast<float>(whole);
  }
  // "12x" is refused here, where numberValue would yield 12.
  if (decimalPrefix(field) != field.size()) return std::nullopt;
  double value = decimalValue(field);
  // Tested after narrowing, since 1E39 is finite as a double but infinite as a float.
  if (!std::isfinite(static_cast<float>(value))) return std::nullopt;
  return static_cast<float>(value);
}

double numberValue(std::string_view field) {
  field = trimBlanks(field);
  std::size_t length = decimalPrefix(field);
  return length == 0 ? 0.0 : decimalValue(field.substr(0, length));
}

TextReader::TextReader(std::string name, std::string_view bytes)
    : name_(std::move(name)), text_(platform::textPart(bytes)) {}

TextReader TextReader::open(const std::string& name) {
  return TextReader(name, platform::readFile(name));
}

void TextReader::pastEnd() const {
  throw RuntimeError{kErrInputPastEnd, 0, name_};
}

std::string TextReader::readLine() {
  // An empty line is returned as empty text; only a read with no text left is an error.
  if (pos_ >= text_.size()) pastEnd();
  std::size_t lf = text_.find('\n', pos_);
  std::size_t end = lf == std::string::npos ? text_.size() : lf;
  std::size_t next = lf == std::string::npos ? text_.size() : lf + 1;
  // The test against pos_ keeps an empty line from looking at the byte before it.
  if (end > pos_ && text_[end - 1] == '\r') --end;
  std::string line = text_.substr(pos_, end - pos_);
  pos_ = next;
  return line;
}

void TextReader::skipToField() {
  while (pos_ < text_.size()) {
    char c = text_[pos_];
    if (c == ' ' || c == '\n') {
      // Line ends are skipped like blanks, so a record's fields may be spread over several lines
      // and blank lines do not count.
      ++pos_;
    } else if (c == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') {
      pos_ += 2;
    } else {
      return;
    }
  }
  pastEnd();
}

std::string TextReader::readField() {
  skipToField();
  std::size_t lf = text_.find('\n', pos_);
  std::size_t end = lf == std::string::npos ? text_.size() : lf;
  std::size_t next = lf == std::string::npos ? text_.size() : lf + 1;
  if (end > pos_ && text_[end - 1] == '\r') --end;
  FieldScanner scanner(std::string_view(text_).substr(pos_, end - pos_));
  std::string_view field;
  scanner.next(field);
  std::string value(field);
  // After a comma the next read goes on within the line, otherwise at the next line. With "A," and
  // then "B" on the next line, the reads yield "A" and "B": the empty end of the first line is
  // skipped as a line end.
  pos_ = scanner.open() ? pos_ + scanner.position() : next;
  return value;
}

float TextReader::readNumber() {
  return static_cast<float>(numberValue(readField()));
}

std::int32_t TextReader::readLong() {
  double value = std::nearbyint(numberValue(readField()));
  // The range must be tested before the cast, which is undefined for a double that does not fit;
  // the infinity that 1E400 yields is caught here too.
  if (!(value >= -2147483648.0 && value <= 2147483647.0)) {
    throw RuntimeError{kErrOverflow, 0, name_};
  }
  return static_cast<std::int32_t>(value);
}

// Passes over exactly what skipToField does, so while this is false a field read does not run past
// the end.
bool TextReader::atEnd() const {
  for (std::size_t i = pos_; i < text_.size(); ++i) {
    char c = text_[i];
    if (c != ' ' && c != '\n' && !(c == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n')) {
      return false;
    }
  }
  return true;
}

}  // namespace qz::gamedata
