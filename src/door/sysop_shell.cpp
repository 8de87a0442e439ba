#include "door/sysop_shell.h"

#include "door/door_state.h"
#include "door/get_input.h"
#include "door/interrupted_input.h"
#include "door/prompts.h"
#include "door/visit.h"
#include "screen/display.h"
#include "screen/screen_io.h"
#include "system/shell.h"
#include "terminal/console.h"
#include "terminal/watch_server.h"

namespace qz {

namespace {

void runShellOnConsole(Visit& v) {
  platform::Console* console = localConsole(v);
  platform::Shell* shell = v.machine.shell.get();
  // Without a terminal there is no sysop to type into a shell.
  if (console == nullptr || !console->hasTerminal() || shell == nullptr) return;
  console->clear();
  console->suspend();
  platform::ShellWait wait;
  if (platform::WatchServer* watchers = console->watchers()) {
    // Watchers still get their status lines (qzlotto WHO); their keys wait for no shell.
    wait.fds = [watchers](std::vector<pollfd>& fds) { watchers->addPollFds(fds); };
    wait.serve = [watchers] { watchers->serveStatusOnly(); };
  }
  shell->run(console->keyboardFd(), wait);
  console->resume();
  console->clear();
}

}  // namespace

void SysopShell(Visit& v) {
  const InterruptedInput interrupted(v, "shell");
  NewLines(v, 1);
  Display(v, "Sysop has exited to DOS ...", {.fg = 12, .newline = true});
  NewLines(v, 1);
  runShellOnConsole(v);
  v.input.LastKeyTime = SecondsNow(v);  // the shell's minutes are not the caller's idleness
  ClearScreen(v, 0);
  NewLines(v, 2);
  Display(v, "I'm back. Thanks for waiting!", {.fg = 11, .newline = true, .center = true});
  PressEnter(v);
  interrupted.resume();
}

}  // namespace qz
