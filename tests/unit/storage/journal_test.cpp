#include "storage/journal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "storage/game_lock.h"
#include "support/temp_dir.h"
#include "system/runtime_error.h"

namespace qz::platform {
namespace {

using test::TempDir;
using Files = std::map<std::string, std::string>;

// Every regular file of the directory, and the names of anything else in it.
Files everything(const TempDir& dir) {
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name == "qzlotto.lck") continue;
    files[name] = entry.is_regular_file() ? test::readBytes(entry.path()) : "(not a file)";
  }
  return files;
}

void writeBefore(const TempDir& dir) {
  dir.write("a.dat", "old a\r\n");
  dir.write("log.txt", "one\r\n\x1a");
  dir.write("c.dat", "old c\r\n");
  dir.write("e.dat", "old e\r\n");
}

const std::string kBig(3 << 20, 'b');  // past the staged file's buffer, onto its thread

// The changes of the tests below, staged; the log is last, so that everything else is in place
// before it.
void stage(Journal& journal) {
  journal.replace("A.DAT", "new a\r\n");
  journal.rewrite("big.dat").write(kBig);
  journal.remove("c.dat");
  journal.replace("d.dat", "new d\r\n");
  journal.replace("e.dat", "new e\r\n");
  journal.append("log.txt", "two\r\n");
  journal.append("log.txt", "three\r\n");
}

Files after() {
  return {{"a.dat", "new a\r\n"},
          {"big.dat", kBig},
          {"d.dat", "new d\r\n"},
          {"e.dat", "new e\r\n"},
          {"log.txt", "one\r\ntwo\r\nthree\r\n\x1a"}};
}

TEST(Journal, NothingChangesUntilTheCommitThenEverythingAtOnce) {
  TempDir dir;
  writeBefore(dir);
  const Files before = everything(dir);
  GameLock lock;
  {
    Journal journal(lock, "test run");
    stage(journal);
    EXPECT_EQ(journal.read("a.dat"), "new a\r\n");
    EXPECT_EQ(journal.read("log.txt"), "one\r\ntwo\r\nthree\r\n\x1a");
    EXPECT_FALSE(journal.exists("c.dat"));
    EXPECT_THROW(journal.read("c.dat"), RuntimeError);
    EXPECT_TRUE(journal.exists("d.dat"));
    Files staged = everything(dir);
    EXPECT_EQ(staged.erase(kJournalFolder), 1u);
    EXPECT_EQ(staged, before);
    EXPECT_TRUE(journal.commit().empty());
  }
  EXPECT_EQ(everything(dir), after());
}

TEST(Journal, WithoutACommitNothingChanges) {
  TempDir dir;
  writeBefore(dir);
  const Files before = everything(dir);
  {
    GameLock lock;
    Journal journal(lock, "test run");
    stage(journal);
  }
  EXPECT_EQ(everything(dir), before);
}

// A failure after the commit point (the log turned into a folder after it was staged, or gone)
// puts back everything that was already in place.
TEST(Journal, AFailurePartWayThroughPutsEveryFileBack) {
  struct Case {
    const char* what;
    bool folder;
    const char* error;
  };
  const Case cases[] = {
      {"a folder", true, "Path/File access error: log.txt"},
      {"a file that vanished", false, "File not found: log.txt"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    writeBefore(dir);
    Files before = everything(dir);
    GameLock lock;
    try {
      Journal journal(lock, "test run");
      stage(journal);
      std::filesystem::remove(dir.file("log.txt"));
      if (c.folder) std::filesystem::create_directory(dir.file("log.txt"));
      journal.commit();
      ADD_FAILURE() << c.what << ": committed";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.describe(), c.error) << c.what;
    }
    if (c.folder) {
      before["log.txt"] = "(not a file)";
    } else {
      before.erase("log.txt");
    }
    EXPECT_EQ(everything(dir), before) << c.what;
  }
}

// A copy of an unchanged file is staged as a second name of it; whatever else the run does to
// either file, after the commit each holds its own bytes and neither changed the other.
TEST(Journal, ACopyKeepsItsOwnBytesWhateverHappensToItsSource) {
  struct Case {
    const char* what;
    void (*then)(Journal&);
    const char* a;  // a.dat after the commit
    const char* b;
  };
  const Case cases[] = {
      {"the source replaced, as the days roll", [](Journal& j) { j.replace("a.dat", "new a\r\n"); },
       "new a\r\n", "old a\r\n"},
      {"the source left as it is", [](Journal&) {}, "old a\r\n", "old a\r\n"},
      {"the source appended to", [](Journal& j) { j.append("a.dat", "more\r\n"); },
       "old a\r\nmore\r\n", "old a\r\n"},
      {"the copy rewritten", [](Journal& j) { j.replace("b.dat", "new b\r\n"); }, "old a\r\n",
       "new b\r\n"},
      {"the copy appended to", [](Journal& j) { j.append("b.dat", "more\r\n"); }, "old a\r\n",
       "old a\r\nmore\r\n"},
      {"the source deleted", [](Journal& j) { j.remove("a.dat"); }, nullptr, "old a\r\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("a.dat", "old a\r\n");
    dir.write("b.dat", "old b\r\n");
    GameLock lock;
    {
      Journal journal(lock, "test run");
      EXPECT_TRUE(journal.copy("A.DAT", "b.dat", [](const RuntimeError&) { FAIL(); }));
      EXPECT_EQ(journal.read("b.dat"), "old a\r\n") << c.what;
      EXPECT_EQ(dir.read("a.dat"), "old a\r\n") << c.what;
      c.then(journal);
      EXPECT_TRUE(journal.commit().empty());
    }
    Files expected{{"b.dat", c.b}};
    if (c.a != nullptr) expected["a.dat"] = c.a;
    EXPECT_EQ(everything(dir), expected) << c.what;
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("b.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u) << c.what;
    if (c.a != nullptr) {
      dir.write("a.dat", "later\r\n");
      EXPECT_EQ(dir.read("b.dat"), c.b) << c.what;
    }
  }
}

// A copy or join may read a staged text onto itself, and a copy is a second name only of a
// source that is safe to share until the commit: after it every file holds its own bytes, a
// replaced file keeps its mode, and the source is what it was, link or not.
TEST(Journal, CopiesAndJoinsOntoThemselvesAndFromLinksAndSharedFiles) {
  struct Case {
    const char* what;
    void (*before)(const TempDir&);
    void (*run)(Journal&);
    Files after;
  };
  const auto skip = [](const RuntimeError&) { FAIL(); };
  static const Journal::Skipped kNone = skip;
  const Case cases[] = {
      {"a join onto a staged source",
       [](const TempDir&) {},
       [](Journal& j) {
         j.replace("a.dat", "new a\r\n");
         j.join({"a.dat", "b.dat"}, "a.dat", kNone);
       },
       {{"a.dat", "new a\r\nold b\r\n"}, {"b.dat", "old b\r\n"}}},
      {"a copy of an appended file onto itself",
       [](const TempDir&) {},
       [](Journal& j) {
         j.append("a.dat", "more\r\n");
         j.copy("a.dat", "a.dat", kNone);
       },
       {{"a.dat", "old a\r\nmore\r\n"}, {"b.dat", "old b\r\n"}}},
      {"two copies of one source",
       [](const TempDir&) {},
       [](Journal& j) {
         j.copy("a.dat", "b.dat", kNone);
         j.copy("a.dat", "c.dat", kNone);
         j.replace("a.dat", "new a\r\n");
       },
       {{"a.dat", "new a\r\n"}, {"b.dat", "old a\r\n"}, {"c.dat", "old a\r\n"}}},
      {"a source of another mode",
       [](const TempDir& d) { ASSERT_EQ(::chmod(d.file("a.dat").c_str(), 0600), 0); },
       [](Journal& j) {
         j.copy("a.dat", "b.dat", kNone);
         j.replace("a.dat", "new a\r\n");
       },
       {{"a.dat", "new a\r\n"}, {"b.dat", "old a\r\n"}}},
      {"a source with a second name of its own",
       [](const TempDir& d) {
         ASSERT_EQ(::link(d.file("a.dat").c_str(), d.file("z.dat").c_str()), 0);
       },
       [](Journal& j) { j.copy("a.dat", "b.dat", kNone); },
       {{"a.dat", "old a\r\n"}, {"b.dat", "old a\r\n"}, {"z.dat", "old a\r\n"}}},
      {"a source that is a relative link",
       [](const TempDir& d) {
         ASSERT_EQ(::rename(d.file("a.dat").c_str(), d.file("real.dat").c_str()), 0);
         ASSERT_EQ(::symlink("real.dat", d.file("a.dat").c_str()), 0);
       },
       [](Journal& j) { j.copy("a.dat", "b.dat", kNone); },
       {{"a.dat", "old a\r\n"}, {"b.dat", "old a\r\n"}, {"real.dat", "old a\r\n"}}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("a.dat", "old a\r\n");
    dir.write("b.dat", "old b\r\n");
    ASSERT_EQ(::chmod(dir.file("b.dat").c_str(), 0664), 0);
    c.before(dir);
    GameLock lock;
    {
      Journal journal(lock, "test run");
      c.run(journal);
      EXPECT_TRUE(journal.commit().empty()) << c.what;
    }
    EXPECT_EQ(everything(dir), c.after) << c.what;
    for (const auto& [name, bytes] : c.after) {
      struct stat st {};
      ASSERT_EQ(::lstat(dir.file(name).c_str(), &st), 0) << c.what << " " << name;
      const bool linkedByTheTest = name == "z.dat" || (name == "a.dat" && c.after.count("z.dat"));
      if (S_ISREG(st.st_mode) && !linkedByTheTest) {
        EXPECT_EQ(st.st_nlink, 1u) << c.what << " " << name;
      }
    }
    struct stat b {};
    ASSERT_EQ(::stat(dir.file("b.dat").c_str(), &b), 0);
    EXPECT_EQ(b.st_mode & 07777, 0664u) << c.what;
    struct stat a {};
    ASSERT_EQ(::lstat(dir.file("a.dat").c_str(), &a), 0);
    EXPECT_EQ(S_ISLNK(a.st_mode), c.after.count("real.dat") == 1) << c.what;
  }
}

// A missing source is passed to the caller and stages nothing; the join of several, each to its
// first Ctrl-Z and past a staged file's buffer, reads what the run staged for each.
TEST(Journal, CopyAndJoinPassOverWhatIsMissingAndReadTheStagedText) {
  TempDir dir;
  dir.write("b.dat", "old b\r\n");
  dir.write("log.txt", "one\r\n\x1a");
  GameLock lock;
  {
    Journal journal(lock, "test run");
    std::vector<std::string> skipped;
    auto skip = [&skipped](const RuntimeError& error) { skipped.push_back(error.describe()); };
    EXPECT_FALSE(journal.copy("none.dat", "b.dat", skip));
    EXPECT_EQ(journal.read("b.dat"), "old b\r\n");
    journal.rewrite("big.dat").write(kBig);
    journal.append("log.txt", "two\r\n");
    EXPECT_FALSE(journal.join({"none.dat"}, "all.txt", skip));
    EXPECT_FALSE(journal.exists("all.txt"));
    EXPECT_TRUE(journal.join({"log.txt", "none.dat", "big.dat", "b.dat"}, "all.txt", skip));
    EXPECT_EQ(skipped,
              (std::vector<std::string>{"File not found: none.dat", "File not found: none.dat",
                                        "File not found: none.dat"}));
    EXPECT_TRUE(journal.commit().empty());
  }
  EXPECT_EQ(dir.read("all.txt"), "one\r\ntwo\r\n" + kBig + "old b\r\n");
  EXPECT_EQ(dir.read("b.dat"), "old b\r\n");
}

// A run killed while it stages leaves no change: whoever takes the lock next drops what it
// staged and says so.
TEST(Journal, TheNextLockUndoesARunKilledBeforeItsCommit) {
  TempDir dir;
  writeBefore(dir);
  const Files before = everything(dir);
  const pid_t child = ::fork();
  if (child == 0) {
    GameLock lock;
    Journal journal(lock, "test run");
    stage(journal);
    ::_exit(0);  // as if killed: nothing is cleaned up
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(std::filesystem::exists(dir.file(kJournalFolder)));
  {
    GameLock lock;
    EXPECT_EQ(lock.recovered(),
              "the test run was interrupted before its changes were made: none of them is kept");
  }
  EXPECT_EQ(everything(dir), before);
  GameLock again;  // nothing left to do
  EXPECT_EQ(again.recovered(), "");
}

// A run killed after its commit point, with part of its changes in place: the next lock puts
// the rest in place, each step once. The run is held at the log's append by a FIFO in its place,
// which the test then puts back.
// An old log as long as the files a run may write: the append past its end is the first write
// that goes further, so a run given that file-size limit is killed there by SIGXFSZ, after its
// commit point and after everything else is in place.
const std::string& longLog() {
  static const std::string log = std::string(4 << 20, 'o') + "\r\n\x1a";
  return log;
}

// The staged run killed so; whether it was.
bool killedAtTheLogsAppend(const TempDir& dir) {
  dir.write("log.txt", longLog());
  const pid_t child = ::fork();
  if (child == 0) {
    GameLock lock;
    Journal journal(lock, "test run");
    stage(journal);
    const rlimit noCore{0, 0};
    const rlimit size{longLog().size(), longLog().size()};
    if (::setrlimit(RLIMIT_CORE, &noCore) != 0 || ::setrlimit(RLIMIT_FSIZE, &size) != 0) {
      ::_exit(2);
    }
    journal.commit();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

// Every file as the run leaves them, the long log included.
Files afterWithLongLog() {
  Files expected = after();
  expected["log.txt"] = longLog().substr(0, longLog().size() - 1) + "two\r\nthree\r\n\x1a";
  return expected;
}

TEST(Journal, TheNextLockFinishesARunKilledAfterItsCommit) {
  TempDir dir;
  writeBefore(dir);
  ASSERT_TRUE(killedAtTheLogsAppend(dir));
  ASSERT_EQ(dir.read("e.dat"), "new e\r\n");
  GameLock lock;
  EXPECT_EQ(lock.recovered(), "the test run was interrupted: its changes are now complete");
  EXPECT_EQ(everything(dir), afterWithLongLog());
}

// A committed journal whose staged file cannot be read (here a FIFO in its place) is not taken
// for one that never reached its commit point: dropping it would leave the run half in place.
// Taking the lock fails naming the file, and the journal stays for the next holder, which
// finishes it once the file reads again.
TEST(Journal, AStagedFileThatCannotBeReadIsNeverTakenForAnUnfinishedJournal) {
  TempDir dir;
  writeBefore(dir);
  ASSERT_TRUE(killedAtTheLogsAppend(dir));
  // The log's staged lines: the one staged file still in the journal.
  std::string staged;
  for (const auto& entry : std::filesystem::directory_iterator(dir.file(kJournalFolder))) {
    if (entry.path().extension() == ".new") staged = entry.path().string();
  }
  ASSERT_FALSE(staged.empty());
  const std::string lines = test::readBytes(staged);
  std::filesystem::remove(staged);
  ASSERT_EQ(::mkfifo(staged.c_str(), 0644), 0);
  try {
    GameLock lock;
    FAIL() << "the lock was taken: " << lock.recovered();
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code, kErrPathFileAccess) << error.describe();
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.file(kJournalFolder)));
  EXPECT_EQ(dir.read("e.dat"), "new e\r\n");
  std::filesystem::remove(staged);
  dir.write(std::filesystem::relative(staged, dir.path()).string(), lines);
  GameLock lock;
  EXPECT_EQ(lock.recovered(), "the test run was interrupted: its changes are now complete");
  EXPECT_EQ(everything(dir), afterWithLongLog());
}

}  // namespace
}  // namespace qz::platform
