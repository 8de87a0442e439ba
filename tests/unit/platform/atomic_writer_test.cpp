/*
 * Checks that what an AtomicWriter is given appears under the file's name on commit(), whole and
 * in order, and that a writer destroyed without a commit leaves the old file as it was.
 */
#include "platform/atomic_writer.h"

#include <gtest/gtest.h>

#include "platform/runtime_error.h"
#include "support/temp_dir.h"

namespace qz::platform {
namespace {

using test::TempDir;

TEST(AtomicWriter, OldFileStaysUntilCommitThenReplacedWhole) {
  TempDir dir;
  dir.write("Big.Txt", "old\r\n");
  {
    // The lower-case name must find and replace the existing Big.Txt.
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
    AtomicWriter abandoned("other.txt");
    abandoned.write("never");
  }
  EXPECT_EQ(dir.read("other.txt"), "two");
  // The missing directory is reported by the constructor, before anything is written.
  EXPECT_THROW(AtomicWriter("no/such/dir/x.txt"), RuntimeError);
}

TEST(AtomicWriter, ALargeRewriteKeepsEveryByteInOrder) {
  TempDir dir;
  std::string expected;
  {
    AtomicWriter writer("large.txt");
    for (int i = 0; i < 300000; ++i) {  // past the buffer and the write-behind stretch many times
      // Mixes short pieces with 300 long ones, one in every 1000, for more than 21 million bytes.
      const std::string piece = std::to_string(i) + (i % 1000 == 0 ? std::string(70000, 'z') : "");
      writer.write(piece);
      expected += piece;
    }
    writer.write("");
    writer.commit();
  }
  EXPECT_EQ(dir.read("large.txt"), expected);
}

}  // namespace
}  // namespace qz::platform
