#include "terminal/console_terminal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>

#include "support/temp_dir.h"
#include "support/vterm_screen.h"
#include "support/vterm_screen_pty.h"
#include "system/clock.h"
#include "terminal/cp437.h"

namespace qz::platform {
namespace {

using test::PtyChild;
using test::VtermScreen;

const test::PtyChild::Env kUtf8 = {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
const test::PtyChild::Env kPlainC = {{"LANG", "C"}, {"LC_ALL", "C"}};

struct Pty {
  Pty() {
    char name[128];
    EXPECT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    path = name;
    ::fcntl(master, F_SETFL, O_NONBLOCK);
  }
  ~Pty() {
    ::close(master);
    ::close(slave);
  }
  termios settings() const {
    termios t{};
    ::tcgetattr(slave, &t);
    return t;
  }
  int master = -1;
  int slave = -1;
  std::string path;
};

TEST(OpenLocalConsole, NotTheCallersTerminal) {
  Pty pty;
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  EXPECT_FALSE(openLocalConsole({pty.slave}, pty.path.c_str())->hasTerminal());
  EXPECT_FALSE(openLocalConsole({pipeFds[0], pty.slave}, pty.path.c_str())->hasTerminal());
  EXPECT_TRUE(openLocalConsole({pipeFds[0], -1}, pty.path.c_str())->hasTerminal());
  EXPECT_FALSE(openLocalConsole({}, "/nonexistent/tty")->hasTerminal());
  EXPECT_FALSE(openLocalConsole({}, "/dev/null")->hasTerminal());
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

TEST(TerminalConsole, RawWhileOpenRestoredAfterwards) {
  Pty pty;
  termios before = pty.settings();
  auto console = openLocalConsole({}, pty.path.c_str());
  ASSERT_TRUE(console->hasTerminal());
  termios raw = pty.settings();
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG), 0u);
  EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  console->restore();
  EXPECT_TRUE(test::sameSettings(pty.settings(), before));
  console->restore();  // twice does no harm
  console.reset();
  EXPECT_TRUE(test::sameSettings(pty.settings(), before));
}

TEST(TerminalConsole, KeysFromTheTerminal) {
  Pty pty;
  auto console = openLocalConsole({}, pty.path.c_str());
  ASSERT_TRUE(console->hasTerminal());
  EXPECT_EQ(console->readKey(), "");
  const std::string typed =
      "\x1b[A\x1bOR\x7f"
      "a\x1b[21~";
  ASSERT_EQ(::write(pty.master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  ASSERT_TRUE(console->waitForKey(5000));
  const std::string expected[] = {std::string("\0H", 2), std::string("\0=", 2), "\b", "a",
                                  std::string("\0D", 2)};
  for (const auto& key : expected) EXPECT_EQ(console->readKey(), key);
  EXPECT_EQ(console->readKey(), "");
  // A lone Esc becomes the key 27 after the short wait for the rest of a sequence.
  ASSERT_EQ(::write(pty.master, "\x1b", 1), 1);
  ASSERT_TRUE(console->waitForKey(5000));
  EXPECT_EQ(console->readKey(), "\x1b");
}

TEST(TerminalConsole, HungUpTerminalIsNoLongerPolled) {
  Pty pty;
  auto console = openLocalConsole({}, pty.path.c_str());
  ASSERT_TRUE(console->hasTerminal());
  EXPECT_GE(console->keyboardFd(), 0);
  ::close(pty.master);
  pty.master = -1;
  EXPECT_FALSE(console->waitForKey(1000));
  EXPECT_EQ(console->keyboardFd(), -1);
  EXPECT_EQ(console->readKey(), "");
  console->write("nobody sees this");  // and nothing breaks
}

TEST(TerminalConsole, Utf8OnlyForAUtf8Locale) {
  const std::pair<test::PtyChild::Env, std::string> cases[] = {{kUtf8, "\x1b[1;23r█░↑"},
                                                               {kPlainC, "\x1b[1;23r\xdb\xb0^"}};
  for (const auto& [env, shown] : cases) {
    PtyChild child(
        [] {
          auto console = openLocalConsole({});
          console->write("\xdb\xb0");
          console->writeGlyphs("\x18");
          console->write("<end>");
          console->restore();
          return 0;
        },
        env);
    EXPECT_EQ(child.wait(), 0);
    EXPECT_EQ(child.output().substr(0, child.output().find("<end>")), shown);
  }
}

TEST(TerminalConsole, ShellHandOffAndBack) {
  PtyChild child([] {
    auto console = openLocalConsole({});
    console->suspend();
    ::write(1, "COOKED\n", 7);
    char buf[16];
    (void)::read(0, buf, sizeof buf);  // a cooked read: up to the line end
    console->resume();
    console->write("RAW");
    while (console->readKey().empty()) console->waitForKey(100);
    console->restore();
    return 0;
  });
  ASSERT_TRUE(child.waitForOutput("COOKED"));
  EXPECT_TRUE(test::sameSettings(child.settings(), child.settingsBefore()));
  child.type("shell\n");
  ASSERT_TRUE(child.waitForOutput("RAW"));
  EXPECT_EQ(child.settings().c_lflag & (ECHO | ICANON), 0u);
  EXPECT_NE(child.output().find("\x1b[1;23rRAW"), std::string::npos);
  child.type("q");
  EXPECT_EQ(child.wait(), 0);
  EXPECT_TRUE(test::sameSettings(child.settings(), child.settingsBefore()));
}

TEST(TerminalConsole, RestoredWhenKilledBySignal) {
  for (int sig : {SIGTERM, SIGINT, SIGQUIT}) {
    PtyChild child([] {
      auto console = openLocalConsole({});
      restoreTerminalsOnSignals(*console);
      console->write("READY");
      for (;;) ::pause();
      return 0;
    });
    ASSERT_TRUE(child.waitForOutput("READY"));
    EXPECT_EQ(child.settings().c_lflag & ECHO, 0u);
    child.signal(sig);
    int status = child.wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << ": " << status;
    EXPECT_TRUE(test::sameSettings(child.settings(), child.settingsBefore())) << sig;
    EXPECT_NE(child.output().find("\x1b[r\x1b[0m\x1b[?25h"), std::string::npos) << sig;
  }
}

// An ANSI screen of CP437 blocks, shown on the console: what the sysop's terminal shows, what
// the shadow screen holds and what the caller's terminal shows from the same bytes agree.
TEST(TerminalConsole, AnsiScreenLooksTheSameOnBothScreens) {
  const std::string screenFile = test::readBytes(QZ_FIXTURES "/screen/blocks.ans");
  ASSERT_GT(screenFile.size(), 1000u);
  VtermScreen caller(VtermScreen::Charset::Cp437);
  caller.feed(screenFile + "\r\n");

  const std::pair<test::PtyChild::Env, VtermScreen::Charset> cases[] = {
      {kUtf8, VtermScreen::Charset::Utf8}, {kPlainC, VtermScreen::Charset::Cp437}};
  for (const auto& [env, charset] : cases) {
    test::TempDir dir;
    PtyChild child(
        [&] {
          auto console = openLocalConsole({});
          console->write(screenFile);
          console->lineEnd();
          ScreenCells cells = console->cells();
          std::string bytes(reinterpret_cast<const char*>(cells.data()), sizeof cells);
          dir.write("shadow.bin", bytes);
          console->restore();
          return 0;
        },
        env);
    ASSERT_EQ(child.wait(), 0);
    const std::string& out = child.output();
    VtermScreen sysop(charset);
    sysop.feed(out.substr(0, out.rfind("\x1b[r")));
    std::string shadowBytes = dir.read("shadow.bin");
    ASSERT_EQ(shadowBytes.size(), sizeof(ScreenCells));
    ScreenCells shadow{};
    std::memcpy(shadow.data(), shadowBytes.data(), sizeof shadow);

    int blocks = 0;
    for (int row = 1; row <= 23; ++row) {
      for (int col = 1; col <= 80; ++col) {
        SCOPED_TRACE(testing::Message() << "row " << row << " column " << col);
        ASSERT_EQ(sysop.glyph(row, col), caller.glyph(row, col));
        ASSERT_EQ(sysop.attr(row, col), caller.attr(row, col));
        std::uint16_t cell = shadow[static_cast<std::size_t>((row - 1) * 80 + col - 1)];
        ASSERT_EQ(cp437Glyph(cell & 0xFF), caller.glyph(row, col));
        ASSERT_EQ(cell >> 8, caller.attr(row, col));
        if (caller.glyph(row, col) == U'█') ++blocks;
      }
    }
    EXPECT_GT(blocks, 50);
    EXPECT_EQ(sysop.cursorRow(), caller.cursorRow());
  }
}

// A row of 80 different-looking cells: "r07:ABC..." for text row 7, "S24:..." for a status row.
std::string rowText(char kind, int row) {
  std::string text(1, kind);
  text += static_cast<char>('0' + row / 10);
  text += static_cast<char>('0' + row % 10);
  text += ':';
  while (text.size() < 80) text += static_cast<char>('A' + (text.size() + row) % 26);
  return text;
}

// Every text row in a colour of its own, both status rows, then a scroll of the text window.
void drawScreen(Console& console) {
  for (int row = 1; row <= 23; ++row) {
    console.moveCursor(row, 1);
    console.setColor(row % 16, row % 8);
    console.write(rowText('r', row));
  }
  console.setWindow(1, 25);
  console.setColor(0, 7);
  for (int row : {24, 25}) {
    console.moveCursor(row, 1);
    console.write(rowText('S', row));
  }
  console.setWindow(1, 23);
  console.setColor(15, 0);
  console.moveCursor(23, 1);
  console.lineEnd();
  console.write("last");
  console.moveCursor(10, 5);
}

void saveShadow(const Console& console, const test::TempDir& dir, const std::string& name) {
  ScreenCells cells = console.cells();
  dir.write(name, std::string(reinterpret_cast<const char*>(cells.data()), sizeof cells));
}

ScreenCells loadShadow(const test::TempDir& dir, const std::string& name) {
  ScreenCells cells{};
  const std::string bytes = dir.read(name);
  EXPECT_EQ(bytes.size(), sizeof cells);
  std::memcpy(cells.data(), bytes.data(), std::min(bytes.size(), sizeof cells));
  return cells;
}

// The terminal of `term.rows()` x `term.cols()` shows the bottom rows and the left columns of
// the 80 x 25 shadow screen, glyphs and colours, each cell where it belongs, from its row `top`
// (the notice of what is cut above them, or below).
void expectShownPart(const VtermScreen& term, const ScreenCells& shadow, int top = 1) {
  const int shown = std::min(term.rows(), 24 + top) - top + 1;
  const int offset = 25 - shown;
  for (int row = top; row < top + shown; ++row) {
    for (int col = 1; col <= std::min(term.cols(), 80); ++col) {
      SCOPED_TRACE(testing::Message() << "terminal row " << row << " column " << col);
      std::uint16_t cell = shadow[static_cast<std::size_t>((row - top + offset) * 80 + col - 1)];
      ASSERT_EQ(term.glyph(row, col), cp437Glyph(cell & 0xFF));
      ASSERT_EQ(term.attr(row, col), cell >> 8);
    }
  }
}

// The notice's lines from terminal row `from`, each as wide as the terminal, black on grey.
void expectNotice(const VtermScreen& term, int from, const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = from + static_cast<int>(i);
    std::string line = lines[i];
    line.resize(static_cast<std::size_t>(term.cols()), ' ');
    EXPECT_EQ(term.text(row, 1, term.cols()), line) << "row " << row;
    EXPECT_EQ(term.attr(row, 1), 0x70) << "row " << row;
  }
}

void setOwnSize(int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ::ioctl(0, TIOCSWINSZ, &size);
}

// On a terminal smaller than the screen the status rows come last, the text rows above them the
// bottom ones that fit, every row cut at its last column; the shadow stays 80 x 25. A notice says
// what is not shown, whole: on the first rows, or below the screen on a terminal of more rows.
TEST(TerminalConsole, SmallTerminalShowsTheStatusRowsAndCutsTheRest) {
  struct Case {
    int rows, cols;
    std::vector<std::string> notice;
    int noticeRow;
    int top;  // the terminal's row of the first row shown
  };
  const Case cases[] = {
      {24, 80, {"Terminal 80x24: rows 1-2 of 80x25 not shown"}, 1, 2},
      {25, 70, {"Terminal 70x25: row 1 and columns 71-80 of 80x25 not shown"}, 1, 2},
      {20, 79, {"Terminal 79x20: rows 1-6 and column 80 of 80x25 not shown"}, 1, 2},
      {20, 60, {"Terminal 60x20: rows 1-7 and columns 61-80 of 80x25 not", "shown"}, 1, 3},
      {30, 40, {"Terminal 40x30: columns 41-80 of 80x25", "not shown"}, 26, 1},
      {20, 100, {"Terminal 100x20: rows 1-6 of 80x25 not shown"}, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice[0]);
    test::TempDir dir;
    PtyChild child(
        [&] {
          setOwnSize(c.rows, c.cols);
          auto console = openLocalConsole({});
          drawScreen(*console);
          saveShadow(*console, dir, "shadow.bin");
          ::write(1, "<end>", 5);
          console->restore();
          return 0;
        },
        kUtf8);
    ASSERT_EQ(child.wait(), 0);
    const std::string& out = child.output();
    ASSERT_NE(out.find("<end>"), std::string::npos);
    VtermScreen term(VtermScreen::Charset::Utf8, c.rows, c.cols);
    term.feed(out.substr(0, out.find("<end>")));
    const ScreenCells shadow = loadShadow(dir, "shadow.bin");
    EXPECT_EQ(shadow[24 * 80 + 79] & 0xFF, rowText('S', 25)[79]);  // the shadow's last cell
    expectShownPart(term, shadow, c.top);
    // The whole screen painted: the notice is still there, every line of it.
    expectNotice(term, c.noticeRow, c.notice);
    const int last = std::min(c.rows, 25);
    EXPECT_EQ(term.text(last - 1, 1, 4), "S24:");
    EXPECT_EQ(term.text(last, 1, 4), "S25:");
    const int shown = std::min(c.rows, 24 + c.top) - c.top + 1;
    EXPECT_EQ(term.cursorRow(), 10 - (25 - shown) + c.top - 1);
    EXPECT_EQ(term.cursorCol(), 5);
  }
}

// Resized while running: smaller, then back to 80 x 25, where bytes go through as written
// again and land where the shadow has them.
TEST(TerminalConsole, ResizedTerminalIsRedrawnToFit) {
  test::TempDir dir;
  PtyChild child(
      [&] {
        auto console = openLocalConsole({});
        drawScreen(*console);
        ::write(1, "<drawn>", 7);
        for (const char* step : {"one", "two"}) {
          while (console->readKey().empty()) console->waitForKey(100);
          console->moveCursor(std::string(step) == "one" ? 22 : 5, 3);
          console->setColor(14, 1);
          console->write(step);
          saveShadow(*console, dir, std::string(step) + ".bin");
          ::write(1, step == std::string("one") ? "<one>" : "<two>", 5);
        }
        console->restore();
        return 0;
      },
      kUtf8);
  ASSERT_TRUE(child.waitForOutput("<drawn>"));
  child.resize(24, 70);
  child.type("k");
  ASSERT_TRUE(child.waitForOutput("<one>"));
  child.resize(25, 80);
  child.type("k");
  ASSERT_EQ(child.wait(), 0);
  const std::string& out = child.output();
  const std::size_t drawn = out.find("<drawn>") + 7;
  const std::size_t one = out.find("<one>");
  const std::size_t two = out.find("<two>");
  ASSERT_LT(one, two);

  VtermScreen small(VtermScreen::Charset::Utf8, 24, 70);
  small.feed(out.substr(drawn, one - drawn));
  // The notice stays on the first row, the screen below it.
  expectNotice(small, 1, {"Terminal 70x24: rows 1-2 and columns 71-80 of 80x25 not shown"});
  expectShownPart(small, loadShadow(dir, "one.bin"), 2);
  EXPECT_EQ(small.text(21, 3, 3), "one");

  VtermScreen whole(VtermScreen::Charset::Utf8, 25, 80);
  whole.feed(out.substr(one + 5, two - one - 5));
  expectShownPart(whole, loadShadow(dir, "two.bin"));
  EXPECT_EQ(whole.text(5, 3, 3), "two");
  // Passing bytes again: the write went to the terminal as it was, not redrawn.
  EXPECT_NE(out.substr(one, two - one).find("two"), std::string::npos);
}

}  // namespace
}  // namespace qz::platform
