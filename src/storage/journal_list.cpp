/*
 * Turns a journal's steps into text and back. listText() writes a header with the run's name, a
 * line for each step and a closing checksum line; parseList() checks that checksum before it looks
 * at anything else, then the header, then the steps. Fields are split at single blanks, which
 * works because escaped() leaves no blank or newline inside a name or path.
 */
#include "storage/journal_list.h"

#include <algorithm>

#include "storage/checksum.h"

namespace qz::platform::journal {

namespace {

constexpr std::string_view kListHeader = "qzlotto journal 1";

const char* kindWord(Kind kind) {
  switch (kind) {
    case Kind::Replace:
      return "replace";
    case Kind::Remove:
      return "remove";
    case Kind::Append:
      return "append";
    case Kind::Bulletin:
      return "bulletin";
  }
  return "?";
}

// Writes thirteen fields, which parseStep() picks out by index: a field added, dropped or moved
// here must change there too, along with the count it checks.
std::string lineOf(const Step& s) {
  std::string line = kindWord(s.kind);
  auto field = [&line](const std::string& text) {
    line += ' ';
    line += text;
  };
  field(std::to_string(s.n));
  field(std::to_string(s.size));
  field(hexOf(s.sum));
  field(s.hadOld ? "1" : "0");
  field(std::to_string(s.mode));
  field(std::to_string(s.position));
  field(std::to_string(s.suffixSize));
  field(s.inPlace ? "1" : "0");
  field(std::to_string(s.keepSize));
  field(hexOf(s.keepSum));
  // Keeps the field from being empty; parseStep() reads the dash back as no temporary file.
  field(s.temp.empty() ? "-" : escaped(s.temp));
  field(escaped(s.path));
  return line + "\n";
}

bool parseNumber(std::string_view text, std::uint64_t& value) {
  // Nineteen digits reach at most 10^19 - 1, below 2^64 (about 1.8 * 10^19), so the sum below
  // cannot overflow.
  if (text.empty() || text.size() > 19) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

bool parseStep(std::string_view line, Step& s) {
  std::vector<std::string_view> fields;
  // With <=, a blank at the end of the line yields a last empty field, so a stray one changes the
  // count and the line is refused.
  for (std::size_t start = 0; start <= line.size();) {
    const std::size_t blank = std::min(line.find(' ', start), line.size());
    fields.push_back(line.substr(start, blank - start));
    start = blank + 1;
  }
  if (fields.size() != 13) return false;
  const Kind kinds[] = {Kind::Replace, Kind::Remove, Kind::Append, Kind::Bulletin};
  bool known = false;
  for (Kind kind : kinds) {
    if (fields[0] == kindWord(kind)) {
      s.kind = kind;
      known = true;
    }
  }
  std::uint64_t n = 0, mode = 0, position = 0, flag = 0, inPlace = 0;
  // The limits on n and position make the casts below lossless: n fits an int, position a signed
  // 64-bit offset.
  const bool ok = known && parseNumber(fields[1], n) && parseNumber(fields[2], s.size) &&
                  parseHex(fields[3], s.sum) && parseNumber(fields[4], flag) &&
                  parseNumber(fields[5], mode) && parseNumber(fields[6], position) &&
                  parseNumber(fields[7], s.suffixSize) && parseNumber(fields[8], inPlace) &&
                  parseNumber(fields[9], s.keepSize) && parseHex(fields[10], s.keepSum) &&
                  unescaped(fields[12], s.path) && !s.path.empty() && n < 100000 &&
                  position < (std::uint64_t{1} << 62);
  if (!ok) return false;
  s.n = static_cast<int>(n);
  s.hadOld = flag != 0;
  // Keeps the permission, set-id and sticky bits and drops the rest.
  s.mode = static_cast<mode_t>(mode & 07777);
  s.position = static_cast<std::int64_t>(position);
  s.inPlace = inPlace != 0;
  s.temp.clear();
  return fields[11] == "-" || unescaped(fields[11], s.temp);
}

}  // namespace

std::string escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The percent sign is escaped as well, or a name holding "%20" would come back with a blank.
    // "a b/c" becomes "a%20b%2Fc".
    if (byte <= ' ' || byte == '%' || byte == '/' || byte >= 0x7f) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

bool unescaped(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must be there: "%41" gives "A", "%4" is refused.
    if (i + 2 >= text.size()) return false;
    unsigned value = 0;
    for (std::size_t k = i + 1; k <= i + 2; ++k) {
      const char c = text[k];
      // Lower-case digits are refused, as escaped() writes upper case.
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) return false;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    out += static_cast<char>(value);
    i += 2;
  }
  return true;
}

std::string listText(const std::string& run, const std::vector<Step>& steps) {
  std::string text = std::string(kListHeader) + " " + escaped(run) + "\n";
  for (const Step& s : steps) text += lineOf(s);
  // The checksum covers all the text before its own line, the header included.
  return text + "sum " + hexOf(checksumOf(text)) + "\n";
}

// `run` is not touched until the checksum has matched, so after a torn list recoverJournal() still
// has the name it found in the folder. `steps` may be partly filled when the result is false.
bool parseList(const std::string& text, std::string& run, std::vector<Step>& steps) {
  const std::size_t sumAt = text.rfind("sum ");
  if (sumAt == std::string::npos || (sumAt > 0 && text[sumAt - 1] != '\n')) return false;
  std::uint64_t sum = 0;
  // The checksum line must be the last and exactly 21 bytes: "sum ", sixteen hex digits and a
  // newline. If it starts at 120, the text must be 141 bytes long.
  if (text.size() != sumAt + 4 + 16 + 1 || text.back() != '\n' ||
      !parseHex(std::string_view(text).substr(sumAt + 4, 16), sum) ||
      sum != checksumOf(std::string_view(text).substr(0, sumAt))) {
    return false;
  }
  std::string_view rest = std::string_view(text).substr(0, sumAt);
  const std::size_t headerEnd = rest.find('\n');
  const std::string_view header = rest.substr(0, headerEnd);
  if (!header.starts_with(kListHeader) || header.size() < kListHeader.size() + 1 ||
      !unescaped(header.substr(kListHeader.size() + 1), run)) {
    return false;
  }
  // The text before the checksum line ends in a newline, as checked above, so headerEnd is a real
  // position here.
  rest.remove_prefix(headerEnd + 1);
  steps.clear();
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    Step step;
    if (end == std::string_view::npos || !parseStep(rest.substr(0, end), step)) return false;
    steps.push_back(step);
    rest.remove_prefix(end + 1);
  }
  return true;
}

}  // namespace qz::platform::journal
