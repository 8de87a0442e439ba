// Runs a command and reports its wall time and peak resident memory on standard error as
// "seconds=S maxrss_kb=K". Usage: run_measured [--stdout FILE [--sync]] COMMAND ARGS...
// --sync: the command's output file is synced to the disk after it ends, within the time (a
// durable copy: "cat a > b" and an fsync of b).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  int first = 1;
  const char* out = nullptr;
  bool sync = false;
  if (argc > 2 && std::strcmp(argv[1], "--stdout") == 0) {
    out = argv[2];
    first = 3;
    if (first < argc && std::strcmp(argv[first], "--sync") == 0) {
      sync = true;
      ++first;
    }
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: run_measured [--stdout FILE [--sync]] COMMAND ARGS...\n");
    return 2;
  }
  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = fork();
  if (pid == 0) {
    if (out != nullptr) {
      int fd = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) _exit(126);
      dup2(fd, 1);
    }
    execvp(argv[first], argv + first);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (sync) {
    const int fd = open(out, O_WRONLY);
    if (fd < 0 || fsync(fd) != 0) return 1;
    close(fd);
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  double seconds = static_cast<double>(end.tv_sec - start.tv_sec) +
                   static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
  std::fprintf(stderr, "seconds=%.6f maxrss_kb=%ld\n", seconds, usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
