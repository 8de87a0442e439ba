// A child process on a fresh pseudo-terminal that is its controlling terminal (80 x 25), for
// tests of what a program shows on, and does to, a real terminal. The test side holds the
// master (the keyboard and the screen) and keeps the slave open to read its settings.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qz::test {

class PtyChild {
 public:
  using Env = std::vector<std::pair<std::string, std::string>>;

  // Runs `body` in a forked child with the pty as stdin, stdout, stderr and /dev/tty, after
  // setting `env`; the child exits with what `body` returns (99 when it throws).
  explicit PtyChild(std::function<int()> body, const Env& env = {});
  ~PtyChild();
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  // Keys for the child.
  void type(std::string_view bytes);
  // Reads the child's output until it contains `marker`; false when the child ended first or
  // nothing came for `timeoutMs`.
  bool waitForOutput(std::string_view marker, int timeoutMs = 10000);
  // Reads until the child has ended; its wait status (-1 when it had to be killed).
  int wait(int timeoutMs = 20000);
  void signal(int sig);
  // A new terminal size; the child gets SIGWINCH.
  void resize(int rows, int cols);

  const std::string& output() const { return output_; }
  // The terminal's settings now, and as they were before the child started.
  termios settings() const;
  const termios& settingsBefore() const { return before_; }

 private:
  bool readSome(int timeoutMs);

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  std::string output_;
  termios before_{};
};

// Whether two sets of terminal settings are the same in every field a program may change.
bool sameSettings(const termios& a, const termios& b);

}  // namespace qz::test
