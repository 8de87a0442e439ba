#include "storage/files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <memory>

#include "storage/bounded_line_reader.h"
#include "storage/game_lock.h"
#include "support/temp_dir.h"
#include "system/runtime_error.h"

namespace qz::platform {
namespace {

using test::TempDir;

TEST(TextLines, EndsAtCrLfOrLfAndStopsAtCtrlZ) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"one\r\ntwo\x1aSAUCE00 junk\r\n", {"one", "two"}},
      {"\x1a\r\nhidden\r\n", {}},
      {"cr\rinside\r\n", {"cr\rinside"}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitTextLines(c.bytes), c.lines) << c.bytes;
}

TEST(LineReader, StreamsTheSameLinesAsSplit) {
  TempDir dir;
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "\"NAME " + std::to_string(i) + "\",1,2,3\r\n";
  big += std::string(1 << 20, 'x') + "\nlast";  // a 1 MB line and a last line without an end
  dir.write("t.dat", big +
                         "\x1a"
                         "after");
  LineReader reader("T.DAT");
  std::vector<std::string> lines;
  std::string line;
  while (reader.next(line)) lines.push_back(line);
  EXPECT_EQ(lines, splitTextLines(big));
  EXPECT_EQ(lines.size(), 20002u);
  // The same lines as views into the reader's buffer, each read before the next call.
  LineReader viewReader("t.dat");
  std::vector<std::string> viewed;
  for (std::string_view view; viewReader.next(view);) viewed.emplace_back(view);
  EXPECT_EQ(viewed, lines);
}

TEST(Files, NamesMatchWithoutRegardToCaseExactMatchFirst) {
  TempDir dir;
  dir.write("lotto.log", "lower");
  EXPECT_EQ(readFile("lotto.LOG"), "lower");
  EXPECT_EQ(resolvePath("LOTTO.LOG"), "lotto.log");
  dir.write("LOTTO.LOG", "upper");
  EXPECT_EQ(readFile("LOTTO.LOG"), "upper");
  std::filesystem::create_directories(dir.path() + "/Doors/Node1");
  dir.write("Doors/Node1/Door.Sys", "x");
  EXPECT_EQ(resolvePath("DOORS/NODE1/DOOR.SYS"), "Doors/Node1/Door.Sys");
  EXPECT_EQ(resolvePath(dir.path() + "/DOORS/node1/door.sys"),
            dir.path() + "/Doors/Node1/Door.Sys");
  // A new file keeps the spelling it was asked for, inside the directory that matched.
  EXPECT_EQ(resolvePath("doors/NODE1/new.txt"), "Doors/Node1/new.txt");
}

TEST(Files, WritesGoToTheFileAlreadyThereUnderAnyCase) {
  TempDir dir;
  dir.write("lotto.log", "a\r\n");
  appendLines("lotto.LOG", "b\r\n");
  writeFileAtomic("LSTATS.DAT", "0\r\n");
  dir.write("Tickets.Dat", "x");
  writeFileAtomic("tickets.dat", "y");
  EXPECT_EQ(dir.read("lotto.log"), "a\r\nb\r\n");
  EXPECT_EQ(dir.read("LSTATS.DAT"), "0\r\n");
  EXPECT_EQ(dir.read("Tickets.Dat"), "y");
  EXPECT_FALSE(dir.exists("tickets.dat"));
  EXPECT_TRUE(removeFile("TICKETS.DAT"));
  EXPECT_FALSE(removeFile("TICKETS.DAT"));
  EXPECT_EQ(crlfLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

TEST(Files, AppendedLinesNeverJoinALastLineWithoutItsEnd) {
  TempDir dir;
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"", "new\r\n"},           {"old\r\n", "old\r\nnew\r\n"}, {"old\n", "old\nnew\r\n"},
      {"old", "old\r\nnew\r\n"}, {"old\r", "old\r\r\nnew\r\n"},
  };
  for (const auto& c : cases) {
    dir.write("t.dat", c.before);
    appendLines("t.dat", "new\r\n");
    EXPECT_EQ(dir.read("t.dat"), c.after) << c.before;
    EXPECT_EQ(splitTextLines(dir.read("t.dat")).back(), "new");
  }
  std::filesystem::remove(dir.file("t.dat"));
  appendLines("T.DAT", "created\r\n");
  EXPECT_EQ(dir.read("T.DAT"), "created\r\n");
}

// A reader stops at the first Ctrl-Z: lines appended to a file that ends in one go before it,
// and the Ctrl-Z (or the run of them) stays last. A Ctrl-Z inside the text is no end.
TEST(Files, AppendedLinesGoBeforeAFinalCtrlZ) {
  TempDir dir;
  struct Case {
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"old\r\n\x1a", "old\r\nnew\r\n\x1a"},
      {"old\x1a", "old\r\nnew\r\n\x1a"},
      {"\x1a", "new\r\n\x1a"},
      {"old\r\n\x1a\x1a\x1a", "old\r\nnew\r\n\x1a\x1a\x1a"},
      {"old\r\n\x1aSAUCE", "old\r\n\x1aSAUCE\r\nnew\r\n"},
      {"old\r\n" + std::string(600, '\x1a'), "old\r\nnew\r\n" + std::string(600, '\x1a')},
      {std::string(600, '\x1a'), "new\r\n" + std::string(600, '\x1a')},
  };
  for (const auto& c : cases) {
    dir.write("t.dat", c.before);
    appendLines("t.dat", "new\r\n");
    EXPECT_EQ(dir.read("t.dat"), c.after) << c.before;
  }
  dir.write("t.dat", "old\r\n\x1a");
  appendLines("t.dat", "a\r\n");
  appendLines("t.dat", "b\r\n");
  EXPECT_EQ(splitTextLines(dir.read("t.dat")), (std::vector<std::string>{"old", "a", "b"}));
}

TEST(Files, TemporaryFilesOfDeadProcessesAreRemoved) {
  TempDir dir;
  pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);  // its id is now free
  const std::string dead = std::to_string(child);
  const std::string mine = std::to_string(getpid());
  for (const std::string& name : std::vector<std::string>{
           ".qzlotto-" + dead + ".tmp", ".qzlotto-" + dead + "-3.tmp", ".qzlotto-" + mine + ".tmp",
           ".qzlotto-1.tmp", ".qzlotto-x.tmp", ".qzlotto-" + dead + "-.tmp", "lotto.tmp"}) {
    dir.write(name, "x");
  }
  EXPECT_EQ(removeStaleTemporaryFiles(), 2);
  EXPECT_FALSE(dir.exists(".qzlotto-" + dead + ".tmp"));
  EXPECT_FALSE(dir.exists(".qzlotto-" + dead + "-3.tmp"));
  EXPECT_TRUE(dir.exists(".qzlotto-" + mine + ".tmp"));  // this process's own rewrite
  EXPECT_TRUE(dir.exists(".qzlotto-1.tmp"));             // a running process (init)
  EXPECT_TRUE(dir.exists(".qzlotto-x.tmp"));
  EXPECT_TRUE(dir.exists(".qzlotto-" + dead + "-.tmp"));
  EXPECT_TRUE(dir.exists("lotto.tmp"));
}

TEST(Files, FailuresNameTheFileAndTheError) {
  TempDir dir;
  try {
    readFile("lstats.dat");
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code, 53);
    EXPECT_EQ(e.describe(), "File not found: lstats.dat");
  }
  try {
    writeFileAtomic("nodir/x.dat", "x");
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code, 53);
    EXPECT_EQ(e.file, "nodir/x.dat");
  }
  EXPECT_THROW(LineReader("missing.dat"), RuntimeError);
}

// Only a file that is not there is missing; anything else that is there but is not a regular
// file is refused at once, every reader alike (a FIFO is never waited on), naming the file.
TEST(Files, OnlyAnAbsentFileIsMissingAndOnlyARegularFileIsRead) {
  TempDir dir;
  dir.write("plain.dat", "one\r\n");
  ASSERT_EQ(::mkfifo(dir.file("fifo.dat").c_str(), 0644), 0);
  std::filesystem::create_directory(dir.file("folder.dat"));
  std::filesystem::create_symlink("plain.dat", dir.file("link.dat"));
  std::filesystem::create_symlink("gone.dat", dir.file("dangling.dat"));
  dir.write("file", "");
  struct Case {
    const char* name;
    const char* refusal;  // nullptr: read, or missing
    bool there;
  };
  const Case cases[] = {
      {"plain.dat", nullptr, true},
      {"PLAIN.DAT", nullptr, true},
      {"link.dat", nullptr, true},
      {"absent.dat", nullptr, false},
      {"dangling.dat", nullptr, false},
      {"fifo.dat", "Path/File access error: fifo.dat (not a regular file)", true},
      {"folder.dat", "Path/File access error: folder.dat (not a regular file)", true},
      {"file/inside.dat", "Path not found: file/inside.dat", true},
  };
  for (const auto& c : cases) {
    const auto refused = [&](const std::function<void()>& read) {
      try {
        read();
      } catch (const RuntimeError& e) {
        return e.describe();
      }
      return std::string("read");
    };
    if (c.refusal == nullptr) {
      EXPECT_EQ(regularFileThere(c.name), c.there) << c.name;
      EXPECT_EQ(static_cast<bool>(openRegularFile(resolvePath(c.name), c.name)), c.there) << c.name;
      if (c.there) {
        EXPECT_EQ(readFile(c.name), "one\r\n") << c.name;
      }
      continue;
    }
    EXPECT_EQ(refused([&] { regularFileThere(c.name); }), c.refusal) << c.name;
    EXPECT_EQ(refused([&] { readFile(c.name); }), c.refusal) << c.name;
    EXPECT_EQ(refused([&] { LineReader reader(c.name); }), c.refusal) << c.name;
    EXPECT_EQ(refused([&] { BoundedLineReader reader(c.name, 100); }), c.refusal) << c.name;
  }
}

// Where appended lines go is read from the file's end; a descriptor open for writing only is
// taken as it ends.
TEST(Files, AnAppendPlanReadsTheEndOrTakesAWriteOnlyFileAsItEnds) {
  TempDir dir;
  dir.write("log.txt", "one\r\ntwo\x1a\x1a");
  const UniqueFd both(::open(dir.file("log.txt").c_str(), O_RDWR));
  const AppendPlan read = appendPlanFor(both.get(), "log.txt");
  EXPECT_EQ(read.position, 8);
  EXPECT_EQ(read.prefix, "\r\n");
  EXPECT_EQ(read.suffix, "\x1a\x1a");
  const UniqueFd writeOnly(::open(dir.file("log.txt").c_str(), O_WRONLY));
  const AppendPlan taken = appendPlanFor(writeOnly.get(), "log.txt");
  EXPECT_EQ(taken.position, 10);
  EXPECT_EQ(taken.prefix, "");
  EXPECT_EQ(taken.suffix, "");
}

TEST(GameLock, ExcludesAnotherProcessUntilReleased) {
  TempDir dir;
  int go[2], done[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t child = fork();
  if (child == 0) {
    char c = 0;
    (void)!read(go[0], &c, 1);
    GameLock inner;  // blocks until the parent lets go
    (void)!write(done[1], &c, 1);
    _exit(0);
  }
  auto lock = std::make_unique<GameLock>();
  char c = 'x';
  ASSERT_EQ(write(go[1], &c, 1), 1);
  usleep(100000);
  fd_set set;
  FD_ZERO(&set);
  FD_SET(done[0], &set);
  timeval tv{0, 0};
  EXPECT_EQ(select(done[0] + 1, &set, nullptr, nullptr, &tv), 0) << "lock was not exclusive";
  lock.reset();
  EXPECT_EQ(read(done[0], &c, 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(dir.exists("qzlotto.lck"));
}

// The lock file is never taken through a link, nor when it is no regular file: the file a link
// names is left as it was, and a FIFO never blocks the taker.
TEST(GameLock, RefusesALinkAndAnythingButARegularFile) {
  TempDir dir;
  dir.write("target", "another account's file");
  struct Case {
    const char* what;
    std::function<void()> plant;
  };
  const Case cases[] = {
      {"a link", [&] { ASSERT_EQ(::symlink("target", "qzlotto.lck"), 0); }},
      {"a dangling link", [&] { ASSERT_EQ(::symlink("elsewhere", "qzlotto.lck"), 0); }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo("qzlotto.lck", 0644), 0); }},
      {"a folder", [&] { ASSERT_EQ(::mkdir("qzlotto.lck", 0755), 0); }},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all("qzlotto.lck");
    c.plant();
    try {
      GameLock lock;
      ADD_FAILURE() << c.what << " taken as the lock";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.file.rfind("qzlotto.lck", 0), 0u) << c.what;  // and what it is, when not a file
    }
    EXPECT_EQ(dir.read("target"), "another account's file") << c.what;
    EXPECT_FALSE(dir.exists("elsewhere")) << c.what;
  }
}

}  // namespace
}  // namespace qz::platform
