// One pass of GetInput's loop without its I/O: the keys of the pass in; the edited line, the echo
// for both screens, the beep and how the input ends out. GetInput reads the keys, keeps the time
// guards, runs the sysop keys and shows what a step returns.
#pragma once

#include <cstddef>
#include <string>

#include "caller/caller_record.h"
#include "door/input_editor.h"
#include "screen/paint.h"

namespace qz {

// Everything is off, 0 or black unless named.
struct InputRules {
  i16 maxLen = 0;          // <= 0 accepts any length
  i32 timeoutSecs = 0;     // the input's own time-out; 0 waits for ever
  bool autoEnter = false;  // the input ends when it is full
  bool echo = false;       // shows what is typed
  Color echoFg{};
  Color echoBg{};
  i16 startCol = 1;  // the tracked column when the input began
  i32 start = 0;     // seconds since midnight when it began
};

// The keys of one pass.
struct InputKeys {
  int callerByte = -1;     // the caller's byte, -1 when none
  std::string localKey{};  // the sysop's key: "", one character, or NUL and a scan code
  bool arrowKeys = false;  // the caller's cursor letters end the input as words
};

// How an input ends. A step gives None, Line, Word or TimeOut; the sysop keys and a lost caller,
// which GetInput handles, end it with a Word or AtOnce.
enum class InputEnd {
  None,
  Line,     // a line break follows; the result is the whole input, wrapped rows joined
  Word,     // a line break follows; the result is the word alone
  AtOnce,   // no line break; the result is the row as it stands
  TimeOut,  // no line break; the result is "-1"
};

struct InputStepResult {
  Painter echo;  // what to show on both screens, and the screen state after it
  InputEnd end = InputEnd::None;
  bool beep = false;  // the input was full: the caller's terminal was sent a BEL
};

class InputStep {
 public:
  explicit InputStep(const InputRules& rules)
      : rules_(rules), editor_(rules.startCol, rules.echoFg, rules.echoBg, rules.echo) {}

  // Takes the keys of a pass on the screen as it stands.
  InputStepResult take(const InputKeys& keys, const PaintState& screen);
  // The input's own time-out at `now`, the last test of a pass: true when it has run out (the
  // row is then "-1").
  bool timeUp(i32 now);

  // The row being typed (or the word or "-1" that ended the input).
  const std::string& line() const { return editor_.line(); }
  // A prompt that a sysop key opened leaves its own result as the row, which typing goes on from.
  void setLine(std::string line) { editor_.setLine(std::move(line)); }
  std::string joined() const { return editor_.joined(); }
  std::size_t length() const { return editor_.length(); }
  const InputRules& rules() const { return rules_; }

 private:
  bool full() const;
  void typed(char c, InputStepResult& result);

  InputRules rules_;
  InputEditor editor_;
};

}  // namespace qz
