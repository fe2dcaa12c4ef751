// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/text_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fakes/memory_files.h"

namespace zambbs {
namespace {

using namespace std::string_literals;
using testing::MemoryInputFile;

// Checks how TextReader cuts a stream of bytes into lines, integers and texts, and which fault
// ends the reading. ReaderOf puts the bytes into a file in memory, with a chunk size that moves
// the edges between reads. The helpers AllLines, Integers and Texts repeat one kind of read until
// the first fault, and the case tables compare the lists they collect. The other tests make
// several calls on one reader, where each read starts at the place the call before it left, so
// their order matters.
TextReader ReaderOf(std::string bytes, size_t chunk = 1 << 20) {
  return TextReader(std::make_unique<MemoryInputFile>(std::move(bytes), chunk));
}

// Reads line items until the end of the file and returns them all; the
// reads are done with several chunk sizes so buffer edges fall everywhere.
std::vector<std::string> AllLines(const std::string& bytes, size_t chunk) {
  TextReader reader = ReaderOf(bytes, chunk);
  std::vector<std::string> lines;
  for (;;) {
    Result<std::string> line = reader.ReadLineItem();
    if (!line.ok()) {
      // A different fault fails the test here, but the loop still ends, since any fault returns.
      EXPECT_EQ(line.fault().message(), "Input past end of file");
      return lines;
    }
    lines.push_back(line.value());
  }
}

TEST(ReadLineItem, Cases) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // An empty line and no line are different results: "\r\n\r\n" holds two empty lines and no third
  // after the last line end, while "" faults at once. A zero byte is dropped from the text but
  // still makes a line, so a lone one gives "".
  const Case cases[] = {
      {"", {}},
      {"abc", {"abc"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"  blanks kept  \r\n", {"  blanks kept  "}},
      {"\r\n\r\n", {"", ""}},
      // A CR alone ends the line; the next byte starts the next one.
      {"a\rb", {"a", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      // One LF after the CR belongs to the line end, a second does not.
      {"a\r\n\nb", {"a", "\nb"}},
      // A LF without CR stays, and so does a CR right after it.
      {"a\nb\r\n", {"a\nb"}},
      {"a\n\rb\r\n", {"a\n\rb"}},
      {"a\n\r\r\n", {"a\n\r"}},
      {"a\0b\0\r\n"s, {"ab"}},
      {"\0"s, {""}},
      // Ctrl-Z is the end of the file.
      {"abc\x1a"
       "def\r\n",
       {"abc"}},
      {"abc\r\n\x1a\r\n", {"abc"}},
      {"\x1a"
       "abc",
       {}},
      {"x\xff\x80\r\n", {"x\xff\x80"}},
  };
  for (const Case& c : cases) {
    // With a chunk of 1 every CR is parted from its LF, so the reader has to find the LF in its
    // next read.
    for (size_t chunk : {size_t{1}, size_t{2}, size_t{3}, size_t{1} << 20}) {
      EXPECT_EQ(AllLines(c.bytes, chunk), c.lines) << "bytes [" << c.bytes << "] chunk " << chunk;
    }
  }
}

TEST(ReadLineItem, LongLinesCrossTheReadBuffer) {
  std::string line(200000, 'q');
  TextReader reader = ReaderOf(line + "\r\nend");
  Result<std::string> first = reader.ReadLineItem();
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first.value(), line);
  EXPECT_EQ(reader.ReadLineItem().value(), "end");
  Result<bool> at_end = reader.AtEnd();
  ASSERT_TRUE(at_end.ok());
  EXPECT_TRUE(at_end.value());
}

TEST(ReadLineItem, EndOfFileStaysAFault) {
  TextReader reader = ReaderOf("x");
  EXPECT_TRUE(reader.ReadLineItem().ok());
  // Asking again repeats the fault; it never turns into an empty line.
  for (int i = 0; i < 3; ++i) {
    Result<std::string> line = reader.ReadLineItem();
    ASSERT_FALSE(line.ok());
    EXPECT_EQ(line.fault().message(), "Input past end of file");
    EXPECT_EQ(line.fault().path, "");
  }
}

TEST(TextReader, FaultsOfTheFileArePassedOn) {
  auto file = std::make_unique<MemoryInputFile>("abc\r\ndef\r\n", 1);
  // The first line takes 5 bytes, so a limit of 6 lets it through and the fault comes within the
  // second. The part of that line already read is not returned as an item.
  file->FailAfter(6, Fault{FaultKind::kDeviceIoError, "D:\\BBSVEND\\X.CAT"});
  TextReader reader(std::move(file));
  EXPECT_EQ(reader.ReadLineItem().value(), "abc");
  Result<std::string> second = reader.ReadLineItem();
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.fault().message(), "Device I/O error");
  EXPECT_EQ(second.fault().path, "D:\\BBSVEND\\X.CAT");
}

TEST(TextReader, AtEndLeavesTheNextByteInPlace) {
  TextReader reader = ReaderOf("7\r\n");
  EXPECT_FALSE(reader.AtEnd().value());
  // Asked twice, because a first call that used up the "7" would show here and in the number read
  // next.
  EXPECT_FALSE(reader.AtEnd().value());
  EXPECT_EQ(reader.ReadIntegerItem().value(), 7);
  EXPECT_TRUE(reader.AtEnd().value());
}

// Reads integer items until the first fault; the fault's message closes the list.
std::vector<std::string> Integers(const std::string& bytes) {
  TextReader reader = ReaderOf(bytes, 2);
  std::vector<std::string> items;
  for (;;) {
    Result<int16_t> item = reader.ReadIntegerItem();
    if (!item.ok()) {
      // The message goes into the same list as the numbers, so a case can tell an overflow from
      // the end of the file.
      items.push_back(item.fault().message());
      return items;
    }
    items.push_back(std::to_string(item.value()));
  }
}

TEST(ReadIntegerItem, Cases) {
  struct Case {
    std::string bytes;
    std::vector<std::string> items;
  };
  const std::string kEnd = "Input past end of file";
  // Blanks before a number are skipped and a blank after it ends it. A comma or line end behind
  // that blank belongs to the same item, so "  4  ,5" gives 4 and 5 with no 0 between. An empty
  // item counts as 0, but blanks up to the end of the file are no item. Halves round to the even
  // neighbour: 2.5 gives 2 and 3.5 gives 4.
  const Case cases[] = {
      {" 79 \r\n", {"79", kEnd}},
      {"1,2,3", {"1", "2", "3", kEnd}},
      {"1 2\r\n3", {"1", "2", "3", kEnd}},
      {"  4  ,5\r\n", {"4", "5", kEnd}},
      {"-3\r\n", {"-3", kEnd}},
      {"2.5\r\n3.5\r\n", {"2", "4", kEnd}},
      {"abc\r\n", {"0", kEnd}},
      {"\r\n", {"0", kEnd}},
      {",", {"0", kEnd}},
      {"", {kEnd}},
      {"   ", {kEnd}},
      {"1\n2\r\n", {"12", kEnd}},
      // The CR right after a dropped LF is dropped too and ends nothing.
      {"1\n\r2\r\n", {"12", kEnd}},
      {"1\0"
       "2\r\n"s,
       {"12", kEnd}},
      {"\t7\r\n", {"7", kEnd}},
      {"&H10\r\n", {"16", kEnd}},
      {"32767\r\n-32768\r\n", {"32767", "-32768", kEnd}},
      {"32768\r\n", {"Overflow"}},
      {"1e9,", {"Overflow"}},
      {"8\x1a"
       "9",
       {"8", kEnd}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Integers(c.bytes), c.items) << "bytes [" << c.bytes << "]";
  }
}

TEST(ReadIntegerItem, LeavesTheReaderAtTheStartOfTheNextLine) {
  TextReader reader = ReaderOf(" 1 \r\n next line \r\n");
  EXPECT_EQ(reader.ReadIntegerItem().value(), 1);
  // The integer read took the blank and the CR LF after the 1, but not the blank that opens the
  // next line.
  EXPECT_EQ(reader.ReadLineItem().value(), " next line ");
}

TEST(ReadIntegerItem, OtherByteAfterTheBlankStaysForTheNextRead) {
  TextReader reader = ReaderOf("5 x\r\n");
  EXPECT_EQ(reader.ReadIntegerItem().value(), 5);
  EXPECT_EQ(reader.ReadLineItem().value(), "x");
}

std::vector<std::string> Texts(const std::string& bytes) {
  TextReader reader = ReaderOf(bytes, 3);
  std::vector<std::string> items;
  for (;;) {
    Result<std::string> item = reader.ReadTextItem();
    if (!item.ok()) {
      // The brackets keep a fault message from being taken for an item with the same text.
      items.push_back("<" + item.fault().message() + ">");
      return items;
    }
    items.push_back(item.value());
  }
}

TEST(ReadTextItem, Cases) {
  struct Case {
    std::string bytes;
    std::vector<std::string> items;
  };
  const std::string kEnd = "<Input past end of file>";
  // Unlike with integers, a blank inside does not end a text; a comma or line end does, and both
  // lose that meaning between quotes. A quote ends its item even with no separator behind it, so
  // "\"q\"z" gives two items. A quote further inside a text is an ordinary byte. The comma closes
  // an item without opening another, so ",," gives two empty texts, not three.
  const Case cases[] = {
      {"  word  ,second", {"word", "second", kEnd}},
      {"a b c\r\nnext\r\n", {"a b c", "next", kEnd}},
      {"\t\tTabbed\t  \r\n", {"Tabbed\t", kEnd}},
      // Only tabs are removed after the leading blanks were skipped.
      {" \t x", {" x", kEnd}},
      {"\"a, \r\nb\"  ,c", {"a, \r\nb", "c", kEnd}},
      {"\"q\"\r\nz", {"q", "z", kEnd}},
      {"\"q\"z", {"q", "z", kEnd}},
      {"\"open to the end", {"open to the end", kEnd}},
      {"\"\"", {"", kEnd}},
      {",,", {"", "", kEnd}},
      {"\r\n", {"", kEnd}},
      {"a\nb\r\n", {"ab", kEnd}},
      {"a\n\rb\r\n", {"ab", kEnd}},
      {"a\0b\r\n"s, {"ab", kEnd}},
      {"C:\\CFG\\KVEX.CFG\r\n", {"C:\\CFG\\KVEX.CFG", kEnd}},
      {"in\"side\r\n", {"in\"side", kEnd}},
      {"end\x1a"
       "more",
       {"end", kEnd}},
      {"", {kEnd}},
      {"    ", {kEnd}},
      // Spaces inside stay, only those after the last other byte go.
      {"a  b  ,\t \t\r\n\t\t  ,", {"a  b", " \t", "", kEnd}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Texts(c.bytes), c.items) << "bytes [" << c.bytes << "]";
  }
}

// A short item is the item ReadTextItem gives; a longer one is said to be
// longer, with its start, and the next item is read as after ReadTextItem.
TEST(ReadTextItemUpTo, ShortItemsWholeLongerOnesNoted) {
  struct Case {
    std::string bytes;
    size_t longest;
    bool whole;
    std::string item;
  };
  // Trailing blanks do not count towards the length, so after "Y" and 100000 blanks only the next
  // byte decides: an "x" makes the item longer than 1, a comma leaves it whole. With a limit of 0
  // only an empty item is whole.
  const Case cases[] = {
      {"Y,next", 1, true, "Y"},
      {"\t\tN   \r\nnext", 1, true, "N"},
      {"\"N\" ,next", 1, true, "N"},
      {"YES,next", 1, false, "Y"},
      {"\"YES\"\r\nnext", 1, false, "Y"},
      {"Y" + std::string(100000, ' ') + "x,next", 1, false, "Y"},
      {"Y" + std::string(100000, ' ') + ",next", 1, true, "Y"},
      {"anything at all\r\nnext", 0, false, ""},
      {",next", 0, true, ""},
  };
  for (const Case& c : cases) {
    // Cut to 20 bytes, as two of the cases are over 100000 bytes long.
    SCOPED_TRACE(c.bytes.substr(0, 20));
    TextReader reader = ReaderOf(c.bytes, 7);
    std::string item;
    Result<bool> whole = reader.ReadTextItemUpTo(c.longest, item);
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(whole.value(), c.whole);
    EXPECT_EQ(item, c.item);
    // Even when the item was cut short, its remaining bytes and its separator have been passed
    // over.
    EXPECT_EQ(reader.ReadTextItem().value(), "next");
  }
  std::string item;
  EXPECT_EQ(ReaderOf("   ").ReadTextItemUpTo(1, item).fault().message(), "Input past end of file");
}

TEST(Readers, MixedItemsOnOneFile) {
  TextReader reader = ReaderOf("TXT\r\n 5 \r\n\"D:\"\r\nrest of it\r\n");
  EXPECT_EQ(reader.ReadTextItem().value(), "TXT");
  EXPECT_EQ(reader.ReadIntegerItem().value(), 5);
  EXPECT_EQ(reader.ReadTextItem().value(), "D:");
  // Each item read before this took its own line end with it; a CR LF left behind would give an
  // empty line here.
  EXPECT_EQ(reader.ReadLineItem().value(), "rest of it");
  EXPECT_FALSE(reader.ReadLineItem().ok());
}

}  // namespace
}  // namespace zambbs
