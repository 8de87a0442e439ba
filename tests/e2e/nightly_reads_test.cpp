// The nightly run and the reset read as carefully as they write: a file they read, copy, join,
// show, append to or replace that is there but cannot be read, or is not a regular file (a FIFO,
// a folder), is never taken for a missing one. The run stops at once (a FIFO never holds it)
// with one line naming the file on standard error and the local screen, status 1, and every
// file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "nightly_process.h"

namespace qz::test {
namespace {

const std::string kFixtures = QZ_FIXTURES;

enum class Spoil { Unreadable, Fifo, Folder };

const char* spoilName(Spoil s) {
  switch (s) {
    case Spoil::Unreadable:
      return "mode 000";
    case Spoil::Fifo:
      return "a FIFO";
    case Spoil::Folder:
      return "a folder";
  }
  return "?";
}

void spoil(const TempDir& dir, const std::string& name, Spoil s) {
  const std::string path = dir.file(name);
  if (s == Spoil::Unreadable) {
    ::chmod(path.c_str(), 0);
    return;
  }
  std::filesystem::remove(path);
  if (s == Spoil::Fifo) {
    ::mkfifo(path.c_str(), 0644);
  } else {
    std::filesystem::create_directory(path);
  }
}

bool spoiledStillThere(const TempDir& dir, const std::string& name, Spoil s) {
  const auto status = std::filesystem::symlink_status(dir.file(name));
  switch (s) {
    case Spoil::Unreadable:
      return std::filesystem::is_regular_file(status);
    case Spoil::Fifo:
      return std::filesystem::is_fifo(status);
    case Spoil::Folder:
      return std::filesystem::is_directory(status);
  }
  return false;
}

struct Mode {
  const char* word;
  const char* fixture;
  const char* input;
  std::vector<std::string> files;  // every game file the run reads or changes
};

const Mode kModes[] = {
    {"LOTTO",
     "/nightly/winners/before",
     "",
     {"sysop.cfg",  "lstats.dat", "1day.dat",    "2day.dat",  "3day.dat",
      "4day.dat",   "5day.dat",   "6day.dat",    "7day.dat",  "lottom1.dat",
      "lottoc.dat", "lottom.dat", "tickets.dat", "sysop.log", "lotto.log",
      "lbull.txt",  "lnum.dat",   "lnumw.dat",   "lnumw.txt", "lptoday.dat"}},
    {"UTILITY",
     "/utility/fresh/before",
     "1\n\n4\n",
     {"sysop.cfg", "lottoc.dat", "lottom.dat", "1day.dat", "7day.dat", "sysop.log", "tickets.dat",
      "lotto.log", "lbull.txt", "lstats.dat"}},
};

TEST(NightlyReads, AFileThatIsThereButCannotBeReadStopsTheRunBeforeAnyChange) {
  for (const Mode& mode : kModes) {
    for (const std::string& name : mode.files) {
      for (Spoil s : {Spoil::Unreadable, Spoil::Fifo, Spoil::Folder}) {
        const std::string what = std::string(mode.word) + ", " + name + " " + spoilName(s) + ": ";
        TempDir dir;
        copyFiles(kFixtures + mode.fixture, dir.path());
        if (!dir.exists(name)) dir.write(name, "there\r\n");
        spoil(dir, name, s);
        const auto before = gameFiles(dir.path());
        // A run held by a FIFO would wait for ever: the alarm ends it.
        const ProcessResult run =
            runUnprivileged(dir.path(), mode.word, mode.input, [] { ::alarm(20); });
        ::chmod(dir.file(name).c_str(), 0644);
        EXPECT_EQ(run.status, 1) << what << run.err;
        const std::string reason =
            s == Spoil::Unreadable ? "Permission denied: " : "Path/File access error: ";
        EXPECT_TRUE(run.err.starts_with("qzlotto: " + reason + name) &&
                    run.err.find('\n') == run.err.size() - 1)
            << what << run.err;
        const std::string line = run.err.substr(std::string_view("qzlotto: ").size());
        EXPECT_NE(run.out.find(line), std::string::npos) << what << run.out;
        EXPECT_TRUE(gameFiles(dir.path()) == before) << what;
        EXPECT_TRUE(spoiledStillThere(dir, name, s)) << what;
        EXPECT_FALSE(std::filesystem::exists(dir.file(".qzlotto-journal"))) << what;
      }
    }
  }
}

}  // namespace
}  // namespace qz::test
