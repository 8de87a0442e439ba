// GTUSER.BBS: one line cut into blank-separated parts.
#include <algorithm>
#include <array>

#include "dropfile/drop_formats.h"
#include "dropfile/drop_lines.h"
#include "system/runtime_error.h"

namespace qz::dropfile {

namespace {

constexpr int kBlanks = 9;
constexpr i16 kMinutesPerDay = 24 * 60;

// The level letter: digits 62 down to 53, capitals 52 down to 27, small letters 26 down to 1.
i32 levelOf(const std::string& line) {
  if (line.empty()) return 63;
  char c = line[0];
  if (c >= '0' && c <= '9') return 110 - c;
  if (c >= 'A' && c <= 'Z') return 117 - c;
  if (c >= 'a' && c <= 'z') return 123 - c;
  return 63;
}

// Where the parts are cut: B1 to B6 each the next blank, B7 to B9 each the first blank at least
// two characters past the one before. False when the line runs out of blanks first.
bool findBlanks(const std::string& line, std::array<std::size_t, kBlanks + 1>& b) {
  std::size_t from = 0;
  for (int k = 1; k <= kBlanks; ++k) {
    b[k] = from < line.size() ? line.find(' ', from) : std::string::npos;
    if (b[k] == std::string::npos) return false;
    from = b[k] + (k >= 6 ? 2 : 1);
  }
  return true;
}

void cutIntoParts(CallerRecord& r, const DropLines& lines, platform::Clock& clock) {
  const std::string& line = lines[1];
  std::array<std::size_t, kBlanks + 1> b{};
  // The parts cannot be cut out of the line: the error the cut itself would raise.
  if (!findBlanks(line, b))
    throw RuntimeError{kErrIllegalFunctionCall, dropFormatOfKind(kDropGtuserBbs)->location,
                       r.dropFilePath};
  auto field = [&](int k) { return stripBlanks(line.substr(b[k] + 1, b[k + 1] - b[k] - 1)); };

  r.securityLevel = levelOf(line);
  r.firstName = field(1);
  r.lastName = field(2);
  std::replace(r.lastName.begin(), r.lastName.end(), ';', ' ');
  r.userName = r.firstName + " " + r.lastName;

  std::string speed = field(4);
  std::size_t comma = speed.find(',');
  if (comma != std::string::npos) {
    r.portSpeed = stripLeadingBlanks(speed.substr(0, comma));
    r.connectSpeed = stripTrailingBlanks(speed.substr(comma + 1));
  } else {
    r.connectSpeed = speed;
  }
  if (speed.find("LOCAL") != std::string::npos) r.connectSpeed = "LOCAL";

  r.colorGraphics = field(5) == "ANSI";
  r.lastDateOn = field(6);
  std::int64_t limit = std::min(numericValue(field(7)), numericValue(field(8)));
  setLogonTime(r, rightPart(line, 5));

  // Minutes since logon, across midnight too.
  std::int64_t online = currentMinuteOfDay(clock) - r.logonMinute;
  if (online < 0) online += kMinutesPerDay;
  r.minutesLeft = numberIn<i16>(1, numberText(limit - online));
  r.screenDisplay = true;
}

}  // namespace

constinit const LineFormat kGtuserBbsLines{.lineCount = 1, .after = cutIntoParts};

}  // namespace qz::dropfile
