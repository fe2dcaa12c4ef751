// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "console/text_channel.h"
#include "tests/fakes/memory_files.h"

namespace zambbs {
namespace {

using testing::MemoryOutput;
using testing::OutputLog;

TEST(FileChannel, OutColumnCountsPrintingBytesSinceTheLastCr) {
  struct Case {
    std::string bytes;
    int column;
  };
  const Case cases[] = {
      {"abc", 3},
      {"abc\r", 0},
      {"abc\r\nde", 2},
      // LF and other control bytes take no position.
      {"ab\ncd", 4},
      {"a\tb\x1b", 2},
      {"xx\ryyy\rz", 1},
      // Bytes of the code page above 127 take a position each.
      {"\x80\xff", 2},
      {"", 0},
  };
  for (const Case& c : cases) {
    OutputLog log;
    FileChannel channel(MemoryOutput(log));
    channel.WriteBytes(c.bytes);
    EXPECT_EQ(channel.OutColumn(), c.column) << "bytes [" << c.bytes << "]";
    EXPECT_EQ(log.bytes, c.bytes);
  }
}

TEST(LineBlock, AddJoinedJoinsTheTextsWithTheirLineEnd) {
  LineBlock lines;
  lines.AddJoined("head", "tail");
  lines.Add("");
  lines.AddJoined(std::string(300, 'x'), "y");
  EXPECT_EQ(std::string(lines.bytes()), "headtail\r\n\r\n" + std::string(300, 'x') + "y\r\n");
}

// The lines the writers lay out in the channel's block reach the file in
// pieces of at least kWritePiece bytes (which the host's file takes without
// a copy), the rest at Close; a print item or line written between them
// hands the block down first, so that every byte keeps its place.
TEST(FileChannel, LinesReachTheFileInWholePiecesAndInOrder) {
  OutputLog log;
  FileChannel channel(MemoryOutput(log));
  std::string expected;
  auto add_lines = [&](size_t bytes) {
    for (size_t k = 0; bytes > 0; ++k) {
      const std::string text(std::min(bytes, k * 37 % 700), static_cast<char>('a' + k % 26));
      channel.lines().AddJoined("     ", text);
      channel.lines().EndLine();
      channel.LinesAdded();
      EXPECT_EQ(channel.OutColumn(), 0);
      expected += "     " + text + "\r\n\r\n";
      bytes -= text.size();
    }
  };
  add_lines(kWritePiece / 2);
  EXPECT_EQ(log.writes, 0);
  channel.WriteLine("heading");
  expected += "heading\r\n";
  EXPECT_TRUE(log.bytes == expected);
  const size_t before = log.write_sizes.size();
  add_lines(3 * kWritePiece);
  EXPECT_EQ(log.write_sizes.size() - before, 3u);
  for (size_t k = before; k < log.write_sizes.size(); ++k) {
    EXPECT_GE(log.write_sizes[k], kWritePiece);
  }
  EXPECT_TRUE(log.bytes == expected.substr(0, log.bytes.size()));
  ASSERT_TRUE(channel.Close().ok());
  EXPECT_EQ(log.write_sizes.size() - before, 4u);
  EXPECT_TRUE(log.bytes == expected);
}

// A record whose lines are a piece or more each: the block hands down what
// it holds before each such line, so that it never holds two of them, and
// the bytes still reach the file whole and in order. A block whose channel
// is gone gathers as any block.
TEST(FileChannel, LinesOfAPieceOrMoreAreHandedDownOneAtATime) {
  OutputLog log;
  LineBlock block;
  std::string expected;
  {
    FileChannel channel(MemoryOutput(log), block);
    for (int record = 0; record < 3; ++record) {
      channel.lines().Add("main line");
      expected += "main line\r\n";
      for (int k = 0; k < 4; ++k) {
        const std::string head(kWritePiece + static_cast<size_t>(k * 1000 + record), '|');
        const std::string tail(static_cast<size_t>(10 + k), static_cast<char>('a' + k));
        channel.lines().AddJoined(head, tail);
        expected += head + tail + "\r\n";
        // The block holds this line, and at most the main line before it.
        EXPECT_LE(channel.lines().size(), head.size() + tail.size() + 2 + 11);
        EXPECT_TRUE(log.bytes + std::string(channel.lines().bytes()) == expected);
      }
      channel.LinesAdded();
      EXPECT_EQ(channel.lines().size(), 0u);
    }
    ASSERT_TRUE(channel.Close().ok());
  }
  EXPECT_TRUE(log.bytes == expected);

  block.Clear();
  const std::string line(2 * kWritePiece, 'x');
  block.Add(line);
  block.Add(line);
  EXPECT_EQ(block.size(), 2 * (line.size() + 2));
}

TEST(FileChannel, OutColumnAddsUpOverWrites) {
  OutputLog log;
  FileChannel channel(MemoryOutput(log));
  channel.WriteBytes("abc");
  channel.WriteBytes("\nde");
  EXPECT_EQ(channel.OutColumn(), 5);
  channel.WriteLineEnd();
  EXPECT_EQ(channel.OutColumn(), 0);
  channel.WriteBytes("z");
  EXPECT_EQ(channel.OutColumn(), 1);
  EXPECT_EQ(log.bytes, "abc\nde\r\nz");
}

TEST(FileChannel, WriteLineWritesTheLineAndCrLf) {
  OutputLog log;
  FileChannel channel(MemoryOutput(log));
  channel.WriteBytes("ab");
  channel.WriteLine("line  ");
  EXPECT_EQ(channel.OutColumn(), 0);
  channel.WriteLine("");
  EXPECT_EQ(log.bytes, "abline  \r\n\r\n");
  EXPECT_TRUE(channel.Close().ok());
  EXPECT_EQ(log.closes, 1);
}

// The block's storage grows in steps and is written over after Clear, so a
// short block after a long one must hold only its own lines.
TEST(LineBlock, HoldsExactlyTheLinesSinceClearWhateverItGrewTo) {
  LineBlock block;
  std::string long_expected;
  for (int k = 0; k < 200; ++k) {
    const std::string line(static_cast<size_t>(k % 90), static_cast<char>('a' + k % 26));
    if (k % 3 == 0) {
      block.AddJoined("     ", line);
      long_expected += "     " + line + "\r\n";
    } else {
      block.Add(line);
      long_expected += line + "\r\n";
    }
  }
  EXPECT_EQ(block.bytes(), long_expected);

  block.Clear();
  EXPECT_EQ(block.bytes(), "");
  block.Add("");
  block.AddJoined("Submittor: ", "");
  block.AddJoined("", "x");
  EXPECT_EQ(block.bytes(), "\r\nSubmittor: \r\nx\r\n");
}

TEST(FileChannel, FirstFaultStaysAndLaterWritesAreDropped) {
  OutputLog log;
  log.fail_after_writes = 1;
  FileChannel channel(MemoryOutput(log));
  channel.WriteBytes("kept");
  channel.WriteBytes("lost");
  ASSERT_FALSE(channel.status().ok());
  EXPECT_EQ(channel.status().fault().message(), "Disk full");
  EXPECT_EQ(channel.status().fault().path, "C:\\OUT\\LIST.TXT");
  channel.WriteLine("more");
  channel.WriteLineEnd();
  // Only the failing write reached the file after the first one.
  EXPECT_EQ(log.writes, 2);
  EXPECT_EQ(log.bytes, "kept");
  Status closed = channel.Close();
  ASSERT_FALSE(closed.ok());
  EXPECT_EQ(closed.fault().message(), "Disk full");
  // The file is still closed, so its handle is not left open.
  EXPECT_EQ(log.closes, 1);
}

TEST(FileChannel, FaultOfCloseIsReported) {
  OutputLog log;
  log.fail_close = true;
  log.fault = Fault{FaultKind::kDeviceIoError, "X"};
  FileChannel channel(MemoryOutput(log));
  channel.WriteLine("a");
  EXPECT_TRUE(channel.status().ok());
  Status closed = channel.Close();
  ASSERT_FALSE(closed.ok());
  EXPECT_EQ(closed.fault().message(), "Device I/O error");
  EXPECT_FALSE(channel.status().ok());
  // Closing again gives the same answer and touches no file.
  EXPECT_FALSE(channel.Close().ok());
  EXPECT_EQ(log.closes, 1);
}

TEST(FileChannel, WritesAfterCloseAreDropped) {
  OutputLog log;
  FileChannel channel(MemoryOutput(log));
  EXPECT_TRUE(channel.Close().ok());
  channel.WriteLine("late");
  channel.WriteBytes("late");
  EXPECT_EQ(log.bytes, "");
}

}  // namespace
}  // namespace zambbs
