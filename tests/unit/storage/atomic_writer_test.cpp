/*
 * Checks that a file being rewritten keeps its old content until commit() and then holds the whole
 * new content. Without a commit, or after a failed write, the old file remains. The tests write
 * through an AtomicWriter in a temporary directory and read the target back at each stage.
 */
#include "storage/atomic_writer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>

#include "support/temp_dir.h"
#include "system/runtime_error.h"

namespace qz::platform {
namespace {

using test::TempDir;

TEST(AtomicWriter, OldFileStaysUntilCommitThenReplacedWhole) {
  TempDir dir;
  dir.write("Big.Txt", "old\r\n");
  {
    AtomicWriter first("big.txt");
    AtomicWriter second("other.txt");  // two at once in one process
    std::string piece(1000, 'x');
    for (int i = 0; i < 200; ++i) first.write(piece);  // past the buffer, onto the disk
    second.write("two");
    EXPECT_EQ(dir.read("Big.Txt"), "old\r\n");
    first.commit();
    second.commit();
    EXPECT_THROW(first.write("late"), RuntimeError);
  }
  EXPECT_EQ(dir.read("Big.Txt").size(), 200000u);
  EXPECT_EQ(dir.read("other.txt"), "two");
  {
    // Leaves the block without commit(), so its destructor must discard the text and keep "two".
    AtomicWriter abandoned("other.txt");
    abandoned.write("never");
  }
  EXPECT_EQ(dir.read("other.txt"), "two");
  EXPECT_THROW(AtomicWriter("no/such/dir/x.txt"), RuntimeError);
}

TEST(AtomicWriter, ALargeRewriteKeepsEveryByteInOrder) {
  TempDir dir;
  dir.write("large.txt", "old");
  std::string expected;
  {
    AtomicWriter writer("large.txt");
    for (int i = 0; i < 300000; ++i) {  // past the buffer and the write-behind stretch many times
      // The running numbers make a lost or swapped piece visible, and the 70000-byte pieces mix
      // large writes with tiny ones, about 22 MB in all.
      const std::string piece = std::to_string(i) + (i % 1000 == 0 ? std::string(70000, 'z') : "");
      writer.write(piece);
      expected += piece;
    }
    writer.write("");
    EXPECT_EQ(dir.read("large.txt"), "old");
    writer.commit();
  }
  EXPECT_EQ(dir.read("large.txt"), expected);
}

// The child's file size limit makes a write fail on the writing thread, past the first buffers.
TEST(AtomicWriter, AFailedWriteIsReportedAndTheOldFileStays) {
  TempDir dir;
  dir.write("big.txt", "old\r\n");
  // The size limit holds for a whole process and could not simply be raised again, so a child
  // takes it.
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write beyond 1048576 bytes fails instead of killing the child; the
    // loop offers 5000000.
    const rlimit limit{1 << 20, 1 << 20};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Stays 2 if no error is reported, which the parent tells apart from 0.
    int status = 2;
    try {
      AtomicWriter writer("big.txt");
      const std::string piece(1000, 'x');
      for (int i = 0; i < 5000; ++i) writer.write(piece);
      writer.commit();
    } catch (const RuntimeError&) {
      status = 0;
    }
    ::_exit(status);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir.read("big.txt"), "old\r\n");
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename(), "big.txt");  // no temporary file left
  }
}

}  // namespace
}  // namespace qz::platform
