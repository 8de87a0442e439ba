/*
 * Tests the sysop's console on real ptys: which terminal it accepts, how it switches the mode and
 * puts it back, and how keys and CP437 output are translated. Some tests open the console in this
 * process on the slave of a Pty and play the user through its master. Those that need their own
 * locale, a shell hand-off or a deadly signal run the console in a PtyChild and judge it by its
 * output, exit status and terminal settings. The last test compares the pictures that the same
 * bytes give on both terminals and in the shadow cells.
 */
#include "platform/console_terminal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"
#include "support/vterm_screen_pty.h"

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
  // Reads the mode through the test's own slave descriptor, so it still works after the console is
  // gone.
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
  // The list holds the caller's descriptors. A terminal found among them is refused, in second
  // place too, while -1 is passed over. A refusal still returns an object, one whose hasTerminal()
  // is false. /dev/null can be opened but is no terminal.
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
  // The destructor runs after restore() and must leave the settings as they are.
  console.reset();
  EXPECT_TRUE(test::sameSettings(pty.settings(), before));
}

TEST(TerminalConsole, KeysFromTheTerminal) {
  Pty pty;
  auto console = openLocalConsole({}, pty.path.c_str());
  ASSERT_TRUE(console->hasTerminal());
  EXPECT_EQ(console->readKey(), "");
  // The literal is split after \x7f because the hex escape would otherwise take the "a" as a
  // further digit.
  const std::string typed =
      "\x1b[A\x1bOR\x7f"
      "a\x1b[21~";
  ASSERT_EQ(::write(pty.master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  ASSERT_TRUE(console->waitForKey(5000));
  // Special keys come as a NUL and a second byte: cursor up gives "H", F3 "=" and F10 "D", while
  // DEL becomes a backspace. The length 2 is spelled out because a plain literal would end at the
  // NUL.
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
  // Keeps the destructor from closing a number that another descriptor may have taken since.
  pty.master = -1;
  EXPECT_FALSE(console->waitForKey(1000));
  // A hung-up terminal stays ready in poll, so a loop still given its descriptor would spin.
  EXPECT_EQ(console->keyboardFd(), -1);
  EXPECT_EQ(console->readKey(), "");
  console->write("nobody sees this");  // and nothing breaks
}

TEST(TerminalConsole, Utf8OnlyForAUtf8Locale) {
  // The same bytes in two locales: DB and B0 come out as UTF-8 characters or unchanged, and the
  // control code 18 is drawn as an arrow or, in the C locale, as "^". The sequence in front limits
  // scrolling to rows 1 to 23.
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
    // The marker cuts off what restore() writes afterwards.
    EXPECT_EQ(child.output().substr(0, child.output().find("<end>")), shown);
  }
}

// COOKED and RAW are the child's signals that a switch is complete; the parent waits for each
// before it looks at the settings. Resuming must also set the scroll region again, directly before
// the next output.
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
  // No line end is needed now, as raw mode hands over each key at once.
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
    // The child must still die of the signal itself, so that its parent sees the true cause and
    // not an ordinary exit.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << ": " << status;
    EXPECT_TRUE(test::sameSettings(child.settings(), child.settingsBefore())) << sig;
    // On the way out the whole screen scrolls again, colours are reset and the cursor is shown.
    EXPECT_NE(child.output().find("\x1b[r\x1b[0m\x1b[?25h"), std::string::npos) << sig;
  }
}

// An ANSI screen of CP437 blocks, shown on the console: what the sysop's terminal shows, what
// the shadow screen holds and what the caller's terminal shows from the same bytes agree.
TEST(TerminalConsole, AnsiScreenLooksTheSameOnBothScreens) {
  const std::string screenFile = test::readBytes(QZ_FIXTURES "/screen/blocks.ans");
  ASSERT_GT(screenFile.size(), 1000u);
  VtermScreen caller(VtermScreen::Charset::Cp437);
  // The line end matches the child's lineEnd(), so that the cursor rows can be compared too.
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
          // The cells travel through a file because the child is a process with its own memory.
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
    // Stops at the last scroll region reset, where restore() begins, so its clean-up does not
    // alter the picture.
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
        // Cells lie row by row, 80 to a row: row 2, column 1 is index 80. The low byte is the
        // character, the high byte its attribute.
        std::uint16_t cell = shadow[static_cast<std::size_t>((row - 1) * 80 + col - 1)];
        ASSERT_EQ(cp437Glyph(cell & 0xFF), caller.glyph(row, col));
        ASSERT_EQ(cell >> 8, caller.attr(row, col));
        if (caller.glyph(row, col) == U'█') ++blocks;
      }
    }
    // Two empty screens would agree as well, so a minimum of full blocks proves that the picture
    // was drawn.
    EXPECT_GT(blocks, 50);
    EXPECT_EQ(sysop.cursorRow(), caller.cursorRow());
  }
}

}  // namespace
}  // namespace qz::platform
