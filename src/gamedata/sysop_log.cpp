#include "gamedata/sysop_log.h"

#include "gamedata/text_record.h"
#include "platform/files.h"

namespace qz::gamedata {

namespace {

constexpr const char* kFile = "sysop.log";
constexpr std::size_t kAppendSize = 1 << 16;

std::string rule() {
  return plainLine(std::string(56, '='));
}

}  // namespace

std::string_view bigWinnerText(int matchCount) {
  switch (matchCount) {
    case 4:
      return " had 4 numbers guessed correctly!";
    case 5:
      return " had 5 numbers guessed correctly!";
    case 6:
      return " had 6 numbers guessed correctly!";
    default:
      return {};
  }
}

std::string bigWinnersHeading(const platform::LocalTime& now) {
  return rule() + plainLine("BIG WINNERS as of " + platform::dateText(now));
}

void appendResetNote(const platform::LocalTime& now) {
  platform::appendLines(kFile, rule() + plainLine("LOTTO reset on " + platform::dateText(now)));
}

SysopLogAppender::~SysopLogAppender() {
  try {
    close();
  } catch (...) {
    // Already on the way out with an error; that one is the one reported.
  }
}

void SysopLogAppender::write(std::string_view lines) {
  buffer_ += lines;
  if (buffer_.size() >= kAppendSize) close();
}

void SysopLogAppender::close() {
  if (buffer_.empty()) return;
  std::string pending;
  pending.swap(buffer_);
  platform::appendLines(kFile, pending);
}

}  // namespace qz::gamedata
