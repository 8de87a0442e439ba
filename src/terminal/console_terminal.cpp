#include "terminal/console_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "lines/stdio_line.h"
#include "terminal/cp437.h"

namespace qz::platform {

namespace {

// What the terminal gets back at the end: the whole screen as scroll region, plain colours, the
// cursor visible, on a fresh line.
constexpr char kResetBytes[] = "\x1b[r\x1b[0m\x1b[?25h\x1b[25;1H\r\n";
// Raw mode again after a shell: the text window.
constexpr char kWindowBytes[] = "\x1b[1;23r";

void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // a console that cannot be written to loses its output, not the door
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

bool sameDevice(int fd, const struct stat& tty) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return false;
  return S_ISCHR(st.st_mode) && st.st_rdev == tty.st_rdev;
}

bool nameSaysUtf8(const char* name) {
  return name != nullptr &&
         (::strcasestr(name, "utf-8") != nullptr || ::strcasestr(name, "utf8") != nullptr);
}

// Process-wide: the handler of SIGINT, SIGQUIT and SIGTERM gives the terminal back through it, and
// a signal handler reaches nothing but globals.
std::atomic<Console*> signalConsole{nullptr};

// SIGWINCH only counts; each console compares the count with the one it last saw. Process-wide:
// the handler reaches nothing but globals.
std::atomic<unsigned> resizeSignals{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);

extern "C" void countResize(int) {
  resizeSignals.fetch_add(1, std::memory_order_relaxed);
}

void catchResizes() {
  struct sigaction action {};
  action.sa_handler = countResize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &action, nullptr);
}

// The terminal's rows and columns; 0 when it does not say.
std::pair<int, int> terminalSize(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return {0, 0};
  return {size.ws_row, size.ws_col};
}

constexpr std::uint32_t kNotDrawn = 0xFFFFFFFF;
constexpr std::uint8_t kNoticeAttr = 0x70;  // black on light grey

std::string partsCut(int first, int last, const char* one, const char* many) {
  if (first > last) return {};
  if (first == last) return std::string(one) + " " + std::to_string(first);
  return std::string(many) + " " + std::to_string(first) + "-" + std::to_string(last);
}

std::string noticeText(int rowsShown, int colsShown, int terminalRows, int terminalCols) {
  std::string cut = partsCut(1, kConsoleRows - rowsShown, "row", "rows");
  const std::string cols = partsCut(colsShown + 1, kConsoleCols, "column", "columns");
  if (!cut.empty() && !cols.empty()) cut += " and ";
  cut += cols;
  return "Terminal " + std::to_string(terminalCols) + "x" + std::to_string(terminalRows) + ": " +
         cut + " of 80x25 not shown";
}

// `text` in lines of at most `width` characters, broken at blanks (a longer word is cut).
std::vector<std::string> wrapped(const std::string& text, int width) {
  const auto limit = static_cast<std::size_t>(std::max(width, 1));
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    std::string word = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.size() + 1 + word.size() > limit) {
      lines.push_back(line);
      line.clear();
    }
    while (word.size() > limit) {
      lines.push_back(word.substr(0, limit));
      word.erase(0, limit);
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The one handler that puts the terminals back before a signal ends the program: the console's
// and, when the caller is on standard input/output, the caller's.
extern "C" void restoreAndDie(int sig) {
  int savedErrno = errno;
  if (Console* console = signalConsole.load()) console->restoreFromSignal();
  restoreStdioLine();
  errno = savedErrno;
  ::raise(sig);  // SA_RESETHAND: now with the usual effect
}

}  // namespace

TerminalConsole::TerminalConsole(UniqueFd fd, bool utf8Terminal)
    : Console(utf8Terminal), fd_(std::move(fd)) {
  mode_.enterRaw(fd_.get());
  emit(kWindowBytes);
  catchResizes();
  resizesSeen_ = resizeSignals.load() - 1;  // a first look at the size
  followSize();
}

TerminalConsole::~TerminalConsole() {
  Console* self = this;
  signalConsole.compare_exchange_strong(self, nullptr);
  restore();
}

void TerminalConsole::emit(std::string_view bytes) {
  if (!restored_) writeAll(fd_.get(), bytes.data(), bytes.size());
}

void TerminalConsole::emitScreen(std::string_view bytes) {
  // A new size redraws the whole screen, these bytes' effect included.
  if (followSize()) return;
  if (fit_.whole()) {
    emit(bytes);
  } else {
    paint(true);
  }
}

bool TerminalConsole::followSize() {
  const unsigned signals = resizeSignals.load();
  if (signals == resizesSeen_ || restored_) return false;
  resizesSeen_ = signals;
  auto [rows, cols] = terminalSize(fd_.get());
  // A terminal that gives no size is taken as the screen's own.
  return adopt(rows > 0 && cols > 0 ? fitOn(rows, cols) : Fit{});
}

TerminalConsole::Fit TerminalConsole::fitOn(int rows, int cols) {
  Fit fit;
  fit.rows = std::min(rows, kConsoleRows);
  fit.cols = std::min(cols, kConsoleCols);
  if (fit.whole()) return fit;
  if (rows > kConsoleRows) {
    // Below the screen, as much of the notice as those rows hold.
    fit.notice = wrapped(noticeText(fit.rows, fit.cols, rows, cols), cols);
    fit.notice.resize(std::min<std::size_t>(fit.notice.size(), rows - kConsoleRows));
    fit.noticeRow = kConsoleRows + 1;
    for (std::string& line : fit.notice) line.resize(static_cast<std::size_t>(cols), ' ');
    return fit;
  }
  // Above the screen, which gives up the rows the notice takes (the status rows stay): the
  // notice counts them among the rows cut.
  const int most = rows - 2;
  if (most < 1) return fit;
  for (int taken = 1;;) {
    fit.rows = rows - taken;
    fit.notice = wrapped(noticeText(fit.rows, fit.cols, rows, cols), cols);
    const int needed = std::min(static_cast<int>(fit.notice.size()), most);
    if (needed <= taken) break;
    taken = needed;
  }
  fit.notice.resize(static_cast<std::size_t>(rows - fit.rows));
  for (std::string& line : fit.notice) line.resize(static_cast<std::size_t>(cols), ' ');
  fit.top = rows - fit.rows + 1;
  fit.noticeRow = 1;
  return fit;
}

bool TerminalConsole::adopt(Fit fit) {
  if (fit == fit_) return false;
  fit_ = fit;
  painted_.assign(static_cast<std::size_t>(kConsoleRows * kConsoleCols), kNotDrawn);
  paintedCursor_ = {0, 0};
  if (fit_.whole()) {
    // Bytes go through as written again: everything the shadow holds first, then its scroll
    // region, cursor and colour, which the bytes to come take for granted.
    emit("\x1b[r\x1b[0m\x1b[2J");
    paint(false);
    const CursorPos at = cursor();
    emit("\x1b[" + std::to_string(windowTop()) + ";" + std::to_string(windowBottom()) + "r" +
         cursorSequence(at.row, at.col) + attributeSequence(shadow().penAttribute()) +
         (cursorVisible() ? "\x1b[?25h" : "\x1b[?25l"));
    painted_.clear();
    return true;
  }
  emit("\x1b[r\x1b[0m\x1b[2J");
  drawNotice();
  paint(true);
  return true;
}

void TerminalConsole::drawNotice() {
  std::string out;
  for (std::size_t i = 0; i < fit_.notice.size(); ++i) {
    out += cursorSequence(fit_.noticeRow + static_cast<int>(i), 1) +
           attributeSequence(kNoticeAttr) + fit_.notice[i];
  }
  if (!out.empty()) emit(out);
}

void TerminalConsole::paint(bool withCursor) {
  if (painted_.empty()) return;
  const int offset = kConsoleRows - fit_.rows;
  const int top = fit_.top - 1;  // terminal rows above the screen's
  std::string out;
  int atRow = 0;
  int atCol = 0;
  int attr = -1;
  for (int row = 1; row <= fit_.rows; ++row) {
    for (int col = 1; col <= fit_.cols; ++col) {
      const std::uint16_t cell = shadow().cell(row + offset, col);
      std::uint32_t& drawn = painted_[static_cast<std::size_t>((row - 1) * kConsoleCols + col - 1)];
      if (drawn == cell) continue;
      drawn = cell;
      if (row != atRow || col != atCol) out += cursorSequence(top + row, col);
      if ((cell >> 8) != attr) {
        attr = cell >> 8;
        out += attributeSequence(static_cast<std::uint8_t>(attr));
      }
      const char glyph = static_cast<char>(cell & 0xFF);
      const std::string_view one(&glyph, 1);
      out += utf8Terminal() ? cp437GlyphsToUtf8(one) : cp437GlyphsToBytes(one);
      atRow = row;
      atCol = col + 1;
    }
  }
  if (withCursor) {
    const CursorPos at = cursor();
    const CursorPos shown{top + std::clamp(at.row - offset, 1, fit_.rows),
                          std::clamp(at.col, 1, fit_.cols)};
    if (!out.empty() || shown != paintedCursor_ || cursorVisible() != paintedCursorVisible_) {
      out = "\x1b[?25l" + out + cursorSequence(shown.row, shown.col) +
            (cursorVisible() ? "\x1b[?25h" : "");
      paintedCursor_ = shown;
      paintedCursorVisible_ = cursorVisible();
    }
  }
  if (!out.empty()) emit(out);
}

bool TerminalConsole::drain() {
  bool any = false;
  unsigned char buf[64];
  while (!keyboardGone_) {
    ssize_t n = ::read(fd_.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EIO) keyboardGone_ = true;
    if (n <= 0) break;
    any = true;
    for (ssize_t i = 0; i < n; ++i) decoder_.feed(buf[i]);
  }
  return any;
}

std::string TerminalConsole::readKey() {
  if (restored_) return {};
  followSize();
  drain();
  // An Esc may be a key of its own or the start of a sequence: give the rest a moment.
  while (!decoder_.hasKey() && decoder_.pending()) {
    if (!waitForKey(KeyDecoder::kEscapeWaitMillis) || !drain()) decoder_.timeout();
  }
  return decoder_.nextKey();
}

bool TerminalConsole::waitForKey(int millis) {
  followSize();
  if (decoder_.hasKey()) return true;
  if (keyboardGone_) return false;
  pollfd pfd{fd_.get(), POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&pfd, 1, millis);
  } while (ready < 0 && errno == EINTR);
  if (ready > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    // The sysop's terminal has gone: its descriptor would wake every poll at once from now on.
    keyboardGone_ = true;
    return false;
  }
  return ready > 0 && (pfd.revents & POLLIN) != 0;
}

void TerminalConsole::suspend() {
  emit("\x1b[r\x1b[0m\x1b[?25h");
  mode_.leaveRaw();
}

void TerminalConsole::resume() {
  mode_.reenterRaw();
  if (!fit_.whole()) {
    // The shell has drawn over all of it.
    emit("\x1b[r\x1b[0m\x1b[2J");
    painted_.assign(painted_.size(), kNotDrawn);
    drawNotice();
  }
  setWindow(1, 23);
}

void TerminalConsole::restore() {
  if (restored_) return;
  writeAll(fd_.get(), kResetBytes, sizeof kResetBytes - 1);
  mode_.restore();
  restored_ = true;
}

void TerminalConsole::restoreFromSignal() noexcept {
  if (restored_) return;
  writeAll(fd_.get(), kResetBytes, sizeof kResetBytes - 1);
  mode_.restoreFromSignal();
}

bool sameTerminal(int a, int b) {
  unsigned int da = 0;
  unsigned int db = 0;
  return a >= 0 && b >= 0 && ::ioctl(a, TIOCGDEV, &da) == 0 && ::ioctl(b, TIOCGDEV, &db) == 0 &&
         da == db;
}

std::unique_ptr<Console> openLocalConsole(const std::vector<int>& callerFds, const char* ttyPath) {
  UniqueFd fd(::open(ttyPath, O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (fd) {
    struct stat tty {};
    bool usable = ::fstat(fd.get(), &tty) == 0 && S_ISCHR(tty.st_mode) && ::isatty(fd.get());
    for (int callerFd : callerFds) {
      // Under a pty host the terminal IS the caller.
      if (sameDevice(callerFd, tty) || sameTerminal(callerFd, fd.get())) usable = false;
    }
    if (usable) return std::make_unique<TerminalConsole>(std::move(fd), localeIsUtf8());
  }
  return std::make_unique<NullConsole>();
}

bool localeIsUtf8() {
  if (locale_t loc = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
    bool utf8 = nameSaysUtf8(::nl_langinfo_l(CODESET, loc));
    ::freelocale(loc);
    return utf8;
  }
  // A locale that is named but not installed: go by its name.
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(var);
    if (value != nullptr && *value != '\0') return nameSaysUtf8(value);
  }
  return false;
}

void restoreTerminalsOnSignals(Console& console, std::initializer_list<int> signals) {
  signalConsole.store(&console);
  struct sigaction action {};
  action.sa_handler = restoreAndDie;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (int sig : signals) ::sigaction(sig, &action, nullptr);
}

void forgetConsoleOnSignals(Console& console) {
  Console* expected = &console;
  signalConsole.compare_exchange_strong(expected, nullptr);
}

}  // namespace qz::platform
