// sysop.log: the sysop's log, in blocks that begin with a rule of 56 "=": the big winners of
// each drawing, and each reset.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace qz::gamedata {

// " had 4 numbers guessed correctly!" for 4 to 6 matches (the wording of sysop.log and the day
// files); empty for any other count.
std::string_view bigWinnerText(int matchCount);

// The rule and "BIG WINNERS as of MM-DD-YYYY", as plain lines.
std::string bigWinnersHeading(const platform::LocalTime& now);

// Appends the rule and "LOTTO reset on MM-DD-YYYY".
void appendResetNote(const platform::LocalTime& now);

// Lines appended to sysop.log during a drawing, written in few large appends rather than one
// per winner. close() writes what is left; so does the destructor, when close() was not reached.
class SysopLogAppender {
 public:
  SysopLogAppender() = default;
  ~SysopLogAppender();
  SysopLogAppender(const SysopLogAppender&) = delete;
  SysopLogAppender& operator=(const SysopLogAppender&) = delete;

  void write(std::string_view lines);
  void close();

 private:
  std::string buffer_;
};

}  // namespace qz::gamedata
