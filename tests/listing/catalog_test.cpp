// SPDX-License-Identifier: GPL-3.0-or-later
#include "listing/catalog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "tests/listing/disc_fixture.h"
#include "tests/models/record_model.h"

namespace zambbs {
namespace {

using testing::DiscFixture;
using testing::RecordBytes;
using testing::RecordFields;

// Tests how a catalogue of 550-byte records is counted, opened and viewed. CatalogFile::Open takes
// a file system and a path, RecordCount derives the count from the length, and View gives one
// record, with zeros for what the file lacks. Most tests use real files in a DiscFixture. The last
// one also uses ChunkedFiles, whose reads come back short, and compares each view with a record
// read by the separate model.
const std::string kPath = "D:\\BBSVEND\\Business.CAT";

// Half records round to the even count: the catalogues were always counted
// by rounding the quotient, so a file with half a record more may gain one.
TEST(RecordCountForLength, RoundsTheQuotientHalfToEven) {
  struct Case {
    uint64_t length;
    int expected;
  };
  // Examples of the rounding: 275 / 550 is 0.5 and gives 0, 825 is 1.5 and gives 2, 1375 is 2.5
  // and gives 2, 1925 is 3.5 and gives 4. One byte over the half, 276, already gives 1. The
  // largest length, 18022124, is 32767 records and 274 bytes, just under the half.
  for (const Case& c : {Case{0, 0}, Case{274, 0}, Case{275, 0}, Case{276, 1}, Case{550, 1},
                        Case{551, 1}, Case{825, 2}, Case{1375, 2}, Case{1925, 4},
                        Case{550 * 100 + 274, 100}, Case{18022124, 32767}}) {
    Result<int16_t> count = RecordCountForLength(c.length);
    ASSERT_TRUE(count.ok()) << c.length;
    EXPECT_EQ(count.value(), c.expected) << c.length;
  }
  // The first length is exactly 32767.5 records, which rounds to 32768 and no longer fits in
  // int16_t. The other two have only zeros in their low 32 bits, so a length cut to 32 bits would
  // wrongly count as 0.
  for (uint64_t length : {uint64_t{18022125}, uint64_t{1} << 32, uint64_t{1} << 40}) {
    Result<int16_t> count = RecordCountForLength(length);
    ASSERT_FALSE(count.ok()) << length;
    EXPECT_EQ(count.fault().message(), "Overflow");
  }
}

// Neither the drive nor the folder code changes its letter case here, unlike in the headings of
// the report.
TEST(CatalogPath, CdDriveAsStoredAndTheCodesLetterCase) {
  SettingsRecord settings;
  const CategoryTable table;
  EXPECT_EQ(CatalogPath(settings, table[2]), kPath);
  settings.CdDrive = "d:";
  EXPECT_EQ(CatalogPath(settings, table[3]), "d:\\BBSVEND\\Collting.CAT");
}

class CatalogFileTest : public ::testing::Test {
 protected:
  // Replaces the catalogue's contents before opening it, so a test can call this again with other
  // bytes.
  Result<CatalogFile> OpenWith(std::string_view bytes) {
    disc.WriteCatalog("Business", bytes);
    return CatalogFile::Open(disc.files, kPath);
  }
  DiscFixture disc;
};

TEST_F(CatalogFileTest, CountsRecordsByLength) {
  // Two whole records, 1100 bytes, are enough for every length cut from them below.
  const std::string two = RecordBytes({}) + RecordBytes({});
  struct Case {
    size_t length;
    int expected;
  };
  for (const Case& c : {Case{0, 0}, Case{275, 0}, Case{550, 1}, Case{551, 1}, Case{825, 2}}) {
    Result<CatalogFile> catalog = OpenWith(two.substr(0, c.length));
    ASSERT_TRUE(catalog.ok()) << c.length;
    Result<int16_t> count = catalog.value().RecordCount();
    ASSERT_TRUE(count.ok()) << c.length;
    EXPECT_EQ(count.value(), c.expected) << c.length;
  }
}

TEST_F(CatalogFileTest, PartialLastRecordReadsAsZeros) {
  RecordFields first;
  first.name = "FIRST";
  RecordFields second;
  second.name = "SECOND";
  // 825 bytes are one and a half records, and 1.5 rounds up to 2, so the half record can be
  // viewed.
  const std::string bytes = RecordBytes(first) + RecordBytes(second).substr(0, 275);
  Result<CatalogFile> opened = OpenWith(bytes);
  ASSERT_TRUE(opened.ok());
  CatalogFile& catalog = opened.value();
  Result<int16_t> count = catalog.RecordCount();
  ASSERT_TRUE(count.ok());
  ASSERT_EQ(count.value(), 2);

  Result<const CatalogRecord*> last = catalog.View(2);
  ASSERT_TRUE(last.ok());
  const CatalogRecord& record = *last.value();
  // The half that is present must come through unchanged; only the 275 bytes after it are filled
  // in.
  EXPECT_EQ(std::string(record.bytes.data(), 275), bytes.substr(550));
  EXPECT_EQ(std::string(record.bytes.data() + 275, 275), std::string(275, '\0'));
  // The flag lies in the absent half, so it reads as zero.
  EXPECT_EQ(record.NewFlag(), '\0');

  // Going back after the last record must give the first one whole, without any of the zeros
  // filled in above.
  Result<const CatalogRecord*> first_viewed = catalog.View(1);
  ASSERT_TRUE(first_viewed.ok());
  EXPECT_EQ(first_viewed.value()->FileName(), "FIRST   ");
  EXPECT_EQ(first_viewed.value()->FileSize(), 654123.0);
}

// The fields fill the record exactly: 8 + 8 + 8 + 30 + 50 + 46 + 399 + 1 = 550 bytes. The texts
// are given at full width in different letters, so an offset wrong by one would bring in a byte of
// the neighbouring field.
TEST_F(CatalogFileTest, RecordFieldsAtTheirOffsets) {
  RecordFields fields;
  fields.name = "ABCDEF35";
  fields.date = "12/31/99";
  fields.size = 1234.5;
  fields.submitter = std::string(30, 's');
  fields.title = std::string(50, 't');
  fields.short_desc = std::string(46, 'd');
  fields.long_desc = std::string(399, 'l');
  fields.new_flag = 'Y';
  CatalogRecord record = testing::MakeRecord(fields);
  EXPECT_EQ(record.FileName(), "ABCDEF35");
  EXPECT_EQ(record.FileDate(), "12/31/99");
  EXPECT_EQ(record.FileSize(), 1234.5);
  EXPECT_EQ(record.Submitter(), fields.submitter);
  EXPECT_EQ(record.Title(), fields.title);
  EXPECT_EQ(record.ShortDesc(), fields.short_desc);
  EXPECT_EQ(record.LongDesc(), fields.long_desc);
  EXPECT_EQ(record.NewFlag(), 'Y');
  // Little-endian: 1234.5 is 0x40934A0000000000, so byte 16 is the low 0x00.
  EXPECT_EQ(static_cast<unsigned char>(record.bytes[23]), 0x40);
}

// The catalogue opens; only counting its records fails.
TEST_F(CatalogFileTest, CountOutsideSixteenBitsIsOverflowWithThePath) {
  // resize_file needs a file that exists, so an empty one is written first.
  disc.WriteCatalog("Business", "");
  const auto host_file = disc.temp.path() / "drives/D/BBSVEND/Business.CAT";
  // A sparse file: the length is what counts, not the bytes.
  std::filesystem::resize_file(host_file, 18022125);
  Result<CatalogFile> catalog = CatalogFile::Open(disc.files, kPath);
  ASSERT_TRUE(catalog.ok());
  Result<int16_t> count = catalog.value().RecordCount();
  ASSERT_FALSE(count.ok());
  EXPECT_EQ(count.fault().message(), "Overflow");
  // RecordCountForLength is given only a length, so the path has to be added by the catalogue.
  EXPECT_EQ(count.fault().path, kPath);

  // One byte less brings the quotient below 32767.5, and the count fits again.
  std::filesystem::resize_file(host_file, 18022124);
  catalog = CatalogFile::Open(disc.files, kPath);
  ASSERT_TRUE(catalog.ok());
  count = catalog.value().RecordCount();
  ASSERT_TRUE(count.ok());
  EXPECT_EQ(count.value(), 32767);
}

// Opening a catalogue for reading can therefore change the disc: the empty file stays there
// afterwards.
TEST_F(CatalogFileTest, MissingFileInAnExistingFolderIsCreatedEmpty) {
  Result<CatalogFile> catalog = CatalogFile::Open(disc.files, kPath);
  ASSERT_TRUE(catalog.ok());
  Result<int16_t> count = catalog.value().RecordCount();
  ASSERT_TRUE(count.ok());
  EXPECT_EQ(count.value(), 0);
  EXPECT_TRUE(disc.temp.Exists("drives/D/BBSVEND/Business.CAT"));
}

// Only the file itself is created, not the folders above it.
TEST_F(CatalogFileTest, MissingFolderIsPathNotFound) {
  Result<CatalogFile> catalog = CatalogFile::Open(disc.files, "E:\\BBSVEND\\Business.CAT");
  ASSERT_FALSE(catalog.ok());
  EXPECT_EQ(catalog.fault().message(), "Path not found");
  EXPECT_EQ(catalog.fault().path, "E:\\BBSVEND\\Business.CAT");
}

TEST_F(CatalogFileTest, MissingFileOnAReadOnlyDiscCannotBeCreated) {
  // Mode 0555 lets the folder be listed and entered but not written to, and creating a file needs
  // that write permission.
  ASSERT_EQ(chmod((disc.temp.path() / "drives/D/BBSVEND").c_str(), 0555), 0);
  Result<CatalogFile> catalog = CatalogFile::Open(disc.files, kPath);
  ASSERT_FALSE(catalog.ok());
  EXPECT_EQ(catalog.fault().message(), "Permission denied");
  EXPECT_EQ(catalog.fault().path, kPath);
}

// Hands out at most chunk bytes a read, wherever the file ends, so that
// records straddle what one read gives.
class ChunkedInput final : public InputFile {
 public:
  ChunkedInput(std::string bytes, size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  uint64_t Size() const override { return bytes_.size(); }
  // Gives nothing, so code that read in sequence instead of by offset would see an empty file and
  // fail the comparison.
  Result<size_t> Read(char*, size_t) override { return size_t{0}; }
  Result<size_t> ReadAt(uint64_t offset, char* buffer, size_t size) override {
    // Zero bytes mean the end of the file. The check also keeps the subtraction below from
    // wrapping round, as the sizes are unsigned.
    if (offset >= bytes_.size()) return size_t{0};
    // With chunk 333, a request for 550 bytes at offset 0 gives 333, and the caller has to ask
    // again at 333 for the other 217. A short read alone does not mean the end.
    const size_t n = std::min({size, chunk_, bytes_.size() - static_cast<size_t>(offset)});
    std::memcpy(buffer, bytes_.data() + offset, n);
    return n;
  }

 private:
  std::string bytes_;
  size_t chunk_;
};

// Gives the same bytes for any path, with a new ChunkedInput for each opening, so two readers do
// not disturb each other. Opening for writing is refused.
class ChunkedFiles final : public FileSystem {
 public:
  ChunkedFiles(std::string bytes, size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  Result<std::unique_ptr<InputFile>> OpenRead(std::string_view) override { return Opened(); }
  Result<std::unique_ptr<InputFile>> OpenRecords(std::string_view) override { return Opened(); }
  Result<std::unique_ptr<OutputFile>> OpenWrite(std::string_view path, WriteMode) override {
    return Fault{FaultKind::kPermissionDenied, std::string(path)};
  }
  bool IsPlainFile(std::string_view) override { return true; }
  Status FlushAll() override { return Status::Ok(); }

 private:
  Result<std::unique_ptr<InputFile>> Opened() {
    return std::unique_ptr<InputFile>(std::make_unique<ChunkedInput>(bytes_, chunk_));
  }
  std::string bytes_;
  size_t chunk_;
};

// Every record of the file, read by the model record by record and viewed
// in the catalogue's window, in the writers' order and then backwards, must
// be the same bytes.
void ExpectViewsMatchReads(FileSystem& files, const std::string& where) {
  // The model reads through its own opened file, so it shares nothing with the catalogue's window.
  Result<std::unique_ptr<InputFile>> read = files.OpenRecords(kPath);
  Result<CatalogFile> viewed = CatalogFile::Open(files, kPath);
  // A failed ASSERT leaves only this function; the calling test goes on with its next length.
  ASSERT_TRUE(read.ok() && viewed.ok()) << where;
  Result<int16_t> count = viewed.value().RecordCount();
  ASSERT_TRUE(count.ok()) << where;
  std::vector<int> order;
  for (int n = 1; n <= count.value(); ++n) order.push_back(n);
  // The way back takes steps of 97 records, which makes the window move backwards too. For 477
  // records it visits 477, 380, 283, 186 and 89.
  for (int n = count.value(); n >= 1; n -= 97) order.push_back(n);
  CatalogRecord record;
  for (int n : order) {
    // Clears out the previous record, so bytes that the model failed to set would show up as a
    // difference.
    record.bytes.fill('#');
    ASSERT_TRUE(model::ReadRecord(*read.value(), n, record).ok()) << where << " record " << n;
    Result<const CatalogRecord*> view = viewed.value().View(n);
    ASSERT_TRUE(view.ok()) << where << " record " << n;
    ASSERT_EQ(view.value()->bytes, record.bytes) << where << " record " << n;
  }
}

// Lengths around the window's edge (476 whole records and part of the
// 477th fit in it) and around a partly present last record.
TEST_F(CatalogFileTest, ViewedRecordsAreTheRecordsRead) {
  // A fixed seed gives the same bytes in every run, so a failure can be repeated.
  std::mt19937 random(550);
  std::string bytes(1500 * CatalogRecord::kSize + 300, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  const size_t window_records = CatalogFile::kWindowSize / CatalogRecord::kSize;
  // Lengths with a partial last record leave more than 275 bytes of it, so it is counted and
  // viewed: 1100 + 280 bytes make 3 records, and 954 whole ones with 290 bytes make 955.
  for (size_t length :
       {size_t{0}, size_t{276}, size_t{549}, size_t{550}, size_t{1100} + 280, window_records * 550,
        window_records * 550 + 300, (window_records + 1) * 550, CatalogFile::kWindowSize,
        CatalogFile::kWindowSize + 550, 954 * size_t{550} + 290, bytes.size()}) {
    const std::string file = bytes.substr(0, length);
    disc.WriteCatalog("Business", file);
    ExpectViewsMatchReads(disc.files, "length " + std::to_string(length));
    // The read sizes are less than a record, exactly one, seven and part of an eighth, and one
    // byte short of the window, so that filling the whole window takes a second read.
    for (size_t chunk : {size_t{333}, size_t{550}, size_t{4096}, CatalogFile::kWindowSize - 1}) {
      ChunkedFiles chunked(file, chunk);
      ExpectViewsMatchReads(
          chunked, "length " + std::to_string(length) + ", reads of " + std::to_string(chunk));
    }
  }
}

}  // namespace
}  // namespace zambbs
