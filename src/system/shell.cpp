#include "system/shell.h"

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "system/unique_fd.h"

namespace qz::platform {

namespace {

// Signals the door handles or ignores that the interpreter must get in their usual way.
constexpr int kChildDefaults[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE};

}  // namespace

std::string shellPath() {
  const char* shell = std::getenv("SHELL");
  return shell != nullptr && *shell != '\0' ? shell : "/bin/sh";
}

namespace {

// Waits for the interpreter to end, serving `wait` whenever one of its descriptors is ready. A
// process descriptor (pidfd) wakes the wait when the interpreter ends.
void waitServing(pid_t child, int& status, const ShellWait& wait) {
  const UniqueFd pidfd(wait.fds ? static_cast<int>(::syscall(SYS_pidfd_open, child, 0)) : -1);
  if (pidfd) {
    for (;;) {
      std::vector<pollfd> fds{{pidfd.get(), POLLIN, 0}};
      wait.fds(fds);
      if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
      if (fds[0].revents != 0) break;
      if (wait.serve) wait.serve();
    }
  }
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

bool SystemShell::run(int terminalFd, const ShellWait& wait) {
  const std::string path = shellPath();
  // While the interpreter runs, its keys are its own (as system() does).
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction oldInt {};
  struct sigaction oldQuit {};
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  const pid_t child = ::fork();
  if (child == 0) {
    for (int sig : kChildDefaults) std::signal(sig, SIG_DFL);
    for (int fd = 0; fd < 3; ++fd) ::dup2(terminalFd, fd);
    ::close_range(3, ~0U, 0);  // the caller's line and the door's files stay the door's
    ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  bool started = child > 0;
  if (started) {
    waitServing(child, status, wait);
    started = !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return started;
}

}  // namespace qz::platform
