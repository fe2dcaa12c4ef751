// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/disc/cd_drive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "host/disc/cue_sheet.h"
#include "tests/fakes/temp_dir.h"
#include "tests/host/cd_images.h"

namespace zambbs::host {
namespace {

namespace fs = std::filesystem;
using zambbs::testing::ImageNames;
using zambbs::testing::TempDir;

// The version goes first and then at most one dot at the end: "X..;1" becomes "X.." and then "X.".
// A name that would be left empty stays as it is, as ";1" and "." show.
TEST(DosNameOfDiscName, DropsVersionAndTheDotOfNoExtension) {
  const std::pair<std::string, std::string> cases[] = {
      {"BUSINESS.CAT;1", "BUSINESS.CAT"},
      {"NOEXT.;1", "NOEXT"},
      {"NOEXT.", "NOEXT"},
      {"Business.CAT", "Business.CAT"},
      {"README.TXT;12", "README.TXT"},
      {"BBSVEND", "BBSVEND"},
      // Only a version of digits is a version.
      {"A;B", "A;B"},
      {"A;", "A;"},
      {";1", ";1"},
      {".", "."},
      {"X..;1", "X."},
  };
  for (const auto& [disc, dos] : cases) EXPECT_EQ(DosNameOfDiscName(disc), dos) << disc;
}

// Cue sheets as tools write them, read as the libraries are to read them:
// only the lines that place the tracks reach them, in one spelling, with
// the FILE names replaced ("<n>" here); "" for a text that is no sheet.
TEST(CueSheet, OnlyTheTrackLinesReachTheLibraries) {
  struct Case {
    const char* name;
    std::string text;
    std::string for_libraries;
    std::vector<std::string> files = {};
    // The expected first_track_plain. Among these cases it is true only for a first track of
    // 2048-byte sectors that starts at 00:00:00 of the first file; a later start or a place in the
    // second file makes it false.
    bool plain = false;
  };
  // Serves both as input and as expected output, since it is already in the spelling the libraries
  // get. It ends with a newline so that further lines can follow directly.
  const std::string track = "TRACK 01 MODE1/2352\nINDEX 01 00:00:00\n";
  const Case cases[] = {
      {"CRLF, indented",
       "FILE \"zam.bin\" BINARY\r\n  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n",
       "FILE \"<0>\" BINARY\n" + track,
       {"zam.bin"}},
      {"byte order mark, LF",
       "\xEF\xBB\xBF"
       "FILE \"zam.bin\" BINARY\n TRACK 01 MODE1/2352\n INDEX 01 00:00:00\n",
       "FILE \"<0>\" BINARY\n" + track,
       {"zam.bin"}},
      {"CR only, lower case, tabs, unquoted name",
       "file\tGame.bin\tbinary\r\ttrack 01 mode1/2352\r\tindex 01 00:00:00",
       "FILE \"<0>\" BINARY\n" + track,
       {"Game.bin"}},
      {"a name with blanks and brackets",
       "FILE \"Game (Track 1).bin\" BINARY\n" + track,
       "FILE \"<0>\" BINARY\n" + track,
       {"Game (Track 1).bin"}},
      {"REM, CATALOG, CD-TEXT and CDTEXTFILE lines are left out",
       "REM GENRE Shareware\nCATALOG 0000000000000\nTITLE \"ZAM\"\nPERFORMER \"ZAM\"\n"
       "CDTEXTFILE \"/tmp/fifo\"\nFILE \"zam.bin\" BINARY\n" +
           track +
           "  ISRC XX0000000000\n"
           "  POSTGAP 00:02:00\nREM " +
           std::string(5000, 'x') + "FILE \"/etc/passwd\" BINARY\n",
       "FILE \"<0>\" BINARY\n" + track,
       {"zam.bin"}},
      {"data then audio, in two files, with a pregap and flags",
       "FILE \"Game (Track 1).bin\" BINARY\n" + track +
           "FILE \"Game (Track 2).bin\" BINARY\n  TRACK 02 AUDIO\n  FLAGS dcp\n  PREGAP 00:02:00\n"
           "  INDEX 01 00:00:00\n",
       "FILE \"<0>\" BINARY\n" + track +
           "FILE \"<1>\" BINARY\nTRACK 02 AUDIO\nFLAGS DCP\nPREGAP 00:02:00\nINDEX 01 00:00:00\n",
       {"Game (Track 1).bin", "Game (Track 2).bin"}},
      {"a first track of 2048-byte sectors is a plain image",
       "FILE \"zam.iso\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n",
       "FILE \"<0>\" BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\n",
       {"zam.iso"},
       true},
      {"not from the start of its file",
       "FILE \"zam.iso\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:02:00\n",
       "FILE \"<0>\" BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:02:00\n",
       {"zam.iso"}},
      {"in the second file",
       "FILE a.bin BINARY\nFILE b.iso BINARY\nTRACK 01 MODE1/2048\n",
       "FILE \"<0>\" BINARY\nFILE \"<1>\" BINARY\nTRACK 01 MODE1/2048\n",
       {"a.bin", "b.iso"}},
      {"FILE without a name", "FILE\nTRACK 01 MODE1/2352\n", ""},
      {"FILE with its name on the next line after a CR", "FILE\r\"/tmp/fifo\" BINARY\n" + track,
       ""},
      {"an unended quote", "FILE \"zam.bin BINARY\n" + track, ""},
      {"an empty name", "FILE \"\" BINARY\n" + track, ""},
      {"no FILE line", track, ""},
      {"nothing", "", ""},
      {"a track line the libraries would cut",
       "FILE zam.bin BINARY\nINDEX 01 " + std::string(5000, '0') + "\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<CueSheet> sheet = ReadCueSheet(c.text);
    // An empty expectation means the text must be refused as a whole, so there is no sheet to look
    // into and the case ends here.
    if (c.for_libraries.empty()) {
      EXPECT_FALSE(sheet);
      continue;
    }
    ASSERT_TRUE(sheet);
    // The callback gets the index of the FILE line and supplies the name to put there, so a sheet
    // with two files shows "<0>" and "<1>". The names from the sheet itself are compared through
    // files below.
    EXPECT_EQ(sheet->ForLibraries([](size_t n) { return "<" + std::to_string(n) + ">"; }),
              c.for_libraries);
    EXPECT_EQ(sheet->files, c.files);
    EXPECT_EQ(sheet->first_track_plain, c.plain);
  }
}

// Bytes of a file larger than the read window, different at every offset.
std::string Pattern(size_t size, unsigned seed) {
  // The standard fixes the sequence of mt19937, so the same size and seed give the same bytes
  // again. The tests rely on this: they write a file from one call and compare it with the result
  // of another.
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// 307,323 bytes: 150 full sectors of 2048 bytes and 123 bytes in one more, so the end of the file
// falls inside a sector. It also lies beyond the 256 KB offset that the read cases cross.
constexpr size_t kLargeSize = 300 * 1024 + 123;

// Where two long byte strings part (their shorter length when one is the
// start of the other), or kSame: a failure names an offset, not 300 KB.
constexpr size_t kSame = ~size_t{0};
size_t FirstDifference(const std::string& a, const std::string& b) {
  // Equal strings are settled here, so the loop below always ends at a real difference: for "abc"
  // and "ab" it stops at 2, the end of the shorter one.
  if (a == b) return kSame;
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

// One folder made into every kind of image: mixed-case names, a name
// without extension, a file that spans several windows and one of 0 bytes.
class ImageKinds : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    work_.WriteFile("src/BBSVEND/Business.CAT", "business records");
    work_.WriteFile("src/BBSVEND/Empty.CAT", "");
    work_.WriteFile("src/BBSVEND/NOEXT", "no extension");
    work_.WriteFile("src/BBSVEND/Large.CAT", Pattern(kLargeSize, 7));
    work_.WriteFile("src/Readme.txt", "read me");
    const std::string kind = GetParam();
    const fs::path iso = work_.path() / "disc.iso";
    // The kinds without a branch of their own, "iso9660", "bincue" and "bin", take the last one,
    // so the raw images hold the same Level 1 names as the plain image.
    if (kind == "joliet") {
      testing::MakeIsoImage(work_.path() / "src", iso, ImageNames::kJoliet);
    } else if (kind == "rockridge") {
      testing::MakeIsoImage(work_.path() / "src", iso, ImageNames::kRockRidge);
    } else {
      testing::MakeIsoImage(work_.path() / "src", iso, ImageNames::kIso9660Level1);
    }
    image_ = iso;
    // The raw image is made from the ISO image, which therefore has to exist first and is removed
    // only afterwards. Then nothing but the raw image is left to read from, and for "bin" the cue
    // sheet goes too, so the data file has to be recognised on its own.
    if (kind == "bincue" || kind == "bin") {
      testing::MakeBinCue(iso, work_.path() / "disc.bin", work_.path() / "disc.cue");
      image_ = work_.path() / (kind == "bincue" ? "disc.cue" : "disc.bin");
      if (kind == "bin") fs::remove(work_.path() / "disc.cue");
      fs::remove(iso);
    }
  }

  // Returns null after a failed open. A fatal assertion cannot be used in a function that returns
  // a value, so each caller asserts the pointer before using it.
  std::shared_ptr<CdDisc> OpenDisc() {
    Result<std::shared_ptr<CdDisc>> disc = CdDisc::Open(image_, "D:\\");
    EXPECT_TRUE(disc.ok()) << (disc.ok() ? "" : disc.fault().path);
    return disc.ok() ? disc.value() : nullptr;
  }

  // The whole file that components name, read in pieces of step bytes.
  std::string ReadWhole(CdDisc& disc, const std::vector<std::string>& components,
                        size_t step = 550) {
    // The DOS path here is only what a fault would name; the file is found by its components.
    Result<std::optional<CdEntry>> found = disc.Find(components, "D:\\X");
    EXPECT_TRUE(found.ok());
    // A marker instead of an empty string, because "" is the right answer for the file of 0 bytes.
    if (!found.ok() || !found.value()) return "<missing>";
    std::unique_ptr<InputFile> file = disc.OpenFile(*found.value(), "D:\\X");
    std::string bytes;
    std::vector<char> buffer(step);
    while (true) {
      // Each read goes on where the last one ended, and 0 bytes mean the end. Pieces of 550 bytes
      // do not line up with sectors: the fourth covers 1650 to 2199 and so crosses the first
      // sector end at 2048.
      Result<size_t> got = file->Read(buffer.data(), buffer.size());
      EXPECT_TRUE(got.ok());
      // A failed read also ends the loop, which would otherwise not stop on a lasting fault; the
      // size check below then fails as well if bytes are missing.
      if (!got.ok() || got.value() == 0) break;
      bytes.append(buffer.data(), got.value());
    }
    EXPECT_EQ(bytes.size(), file->Size());
    return bytes;
  }

  TempDir work_;
  fs::path image_;
};

// Runs once for each kind of image, so the same spellings must work whether the disc holds Level
// 1, Joliet or Rock Ridge names.
TEST_P(ImageKinds, NamesMatchWithoutRegardToCaseVersionOrDot) {
  std::shared_ptr<CdDisc> disc = OpenDisc();
  ASSERT_TRUE(disc);
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"BBSVEND", "Business.CAT"}, "business records"},
      {{"bbsvend", "BUSINESS.CAT"}, "business records"},
      {{"BbsVend", "business.cat"}, "business records"},
      {{"BBSVEND", "NOEXT"}, "no extension"},
      {{"BBSVEND", "noext"}, "no extension"},
      {{"BBSVEND", "Empty.CAT"}, ""},
      {{"README.TXT"}, "read me"},
  };
  for (const auto& [components, bytes] : cases) {
    EXPECT_EQ(ReadWhole(*disc, components), bytes) << components.back();
  }
}

TEST_P(ImageKinds, LargeFileReadsWholeAndAtAnyOffset) {
  std::shared_ptr<CdDisc> disc = OpenDisc();
  ASSERT_TRUE(disc);
  const std::string expected = Pattern(kLargeSize, 7);
  EXPECT_EQ(FirstDifference(ReadWhole(*disc, {"BBSVEND", "LARGE.CAT"}), expected), kSame);
  // The second piece asked for starts at 204,800 and runs over the 256 KB offset to the end of the
  // file, so one request needs data from both sides of it.
  EXPECT_EQ(FirstDifference(ReadWhole(*disc, {"BBSVEND", "LARGE.CAT"}, 200 * 1024), expected),
            kSame);

  Result<std::optional<CdEntry>> found = disc->Find({"BBSVEND", "LARGE.CAT"}, "D:\\X");
  ASSERT_TRUE(found.ok() && found.value());
  std::unique_ptr<InputFile> file = disc->OpenFile(*found.value(), "D:\\X");
  // Across sector and window boundaries, backwards, and past the end.
  const std::pair<uint64_t, size_t> reads[] = {
      {2047, 2},        {256 * 1024 - 1, 2},    {kLargeSize - 10, 10},
      {5, 260 * 1024},  {kLargeSize - 5, 550},  {0, 1},
      {kLargeSize, 10}, {kLargeSize + 4096, 1},
  };
  for (const auto& [offset, size] : reads) {
    std::string buffer(size, '\0');
    Result<size_t> got = file->ReadAt(offset, buffer.data(), size);
    ASSERT_TRUE(got.ok()) << offset;
    // substr shortens a range that runs past the end but throws when the offset itself is beyond
    // it, as kLargeSize + 4096 is, so that case is kept away from it.
    const std::string want = offset < expected.size() ? expected.substr(offset, size) : "";
    // The buffer is cut to the count that was returned, so a wrong count shows up as a difference
    // just as wrong bytes do.
    EXPECT_EQ(FirstDifference(buffer.substr(0, got.value()), want), kSame) << offset;
  }
}

TEST_P(ImageKinds, MissingNamesAndFilesOnTheWay) {
  std::shared_ptr<CdDisc> disc = OpenDisc();
  ASSERT_TRUE(disc);
  // A missing last component is no fault here: the caller decides.
  Result<std::optional<CdEntry>> missing = disc->Find({"BBSVEND", "NONE.CAT"}, "D:\\X");
  ASSERT_TRUE(missing.ok());
  // The result is ok but holds no entry, which is how Find tells a missing name from a fault.
  EXPECT_FALSE(missing.value());

  Result<std::optional<CdEntry>> folder = disc->Find({"bbsvend"}, "D:\\BBSVEND");
  ASSERT_TRUE(folder.ok() && folder.value());
  EXPECT_TRUE(folder.value()->is_folder);

  // The fault is for a component that has others after it: either it does not exist or it is a
  // file and cannot be entered, at the first level or below.
  const std::vector<std::string> not_found[] = {
      {"NOSUCH", "Business.CAT"},
      {"README.TXT", "X"},
      {"BBSVEND", "Business.CAT", "X"},
      // The version is not part of the DOS name.
      {"BBSVEND;1", "X"},
  };
  for (const auto& components : not_found) {
    Result<std::optional<CdEntry>> found = disc->Find(components, "D:\\P");
    ASSERT_FALSE(found.ok()) << components[0];
    EXPECT_EQ(found.fault().message(), "Path not found");
    // The fault carries the path handed to Find, not one put together from the components, so the
    // user sees the path as the program named it.
    EXPECT_EQ(found.fault().path, "D:\\P");
  }
}

INSTANTIATE_TEST_SUITE_P(Images, ImageKinds,
                         ::testing::Values("iso9660", "joliet", "rockridge", "bincue", "bin"));

// Where the disc has two names that differ only in case, as Rock Ridge and
// Joliet allow, the exact one wins.
TEST(CdDiscNames, ExactMatchComesFirst) {
  // Level 1 is left out because its names are upper case only and cannot differ by case. The
  // folder the images are made from must itself keep the three names apart, so the test needs a
  // host file system that is sensitive to case.
  for (ImageNames names : {ImageNames::kRockRidge, ImageNames::kJoliet}) {
    TempDir work;
    work.WriteFile("src/cat", "lower");
    work.WriteFile("src/CAT", "upper");
    work.WriteFile("src/Cat", "mixed");
    testing::MakeIsoImage(work.path() / "src", work.path() / "d.iso", names);
    Result<std::shared_ptr<CdDisc>> disc = CdDisc::Open(work.path() / "d.iso", "D:\\");
    ASSERT_TRUE(disc.ok());
    for (const std::string name : {"cat", "CAT", "Cat"}) {
      Result<std::optional<CdEntry>> found = disc.value()->Find({name}, "D:\\X");
      ASSERT_TRUE(found.ok() && found.value()) << name;
      std::unique_ptr<InputFile> file = disc.value()->OpenFile(*found.value(), "D:\\X");
      // Longer than the 5 bytes each file holds, so extra bytes would be noticed; the resize below
      // cuts the string to what was read.
      std::string bytes(8, '\0');
      Result<size_t> got = file->Read(bytes.data(), bytes.size());
      ASSERT_TRUE(got.ok());
      bytes.resize(got.value());
      EXPECT_EQ(bytes, name == "cat" ? "lower" : name == "CAT" ? "upper" : "mixed") << name;
    }
  }
}

// Files that are no disc, and a disc cut short: the open or the read is a
// device fault that names the DOS path and the image.
TEST(CdDiscFaults, NoDiscOrACutDiscIsADeviceFault) {
  TempDir work;
  work.WriteFile("random.iso", Pattern(200 * 1024, 3));
  work.WriteFile("empty.iso", "");
  // This sheet names a file that exists, so the missing piece is not the data file but a disc
  // inside it.
  work.WriteFile("random.cue", "FILE \"random.iso\" BINARY\r\n  TRACK 01 MODE1/2352\r\n");
  work.WriteFile("garbage.cue", Pattern(500, 4));
  work.WriteFile("random.nrg", Pattern(64 * 1024, 5));
  // missing.iso is never written: an image that is not there gives the same device fault as one
  // that cannot be understood, and not "File not found".
  for (const char* name :
       {"random.iso", "empty.iso", "random.cue", "garbage.cue", "random.nrg", "missing.iso"}) {
    Result<std::shared_ptr<CdDisc>> disc = CdDisc::Open(work.path() / name, "D:\\BBSVEND\\A.CAT");
    ASSERT_FALSE(disc.ok()) << name;
    EXPECT_EQ(disc.fault().message(), "Device I/O error") << name;
    EXPECT_EQ(disc.fault().path, "D:\\BBSVEND\\A.CAT") << name;
    // For random.cue this is the sheet that was opened, not the data file named in it.
    EXPECT_EQ(disc.fault().host_file, (work.path() / name).string()) << name;
  }

  // Cut inside the large file, after the directories.
  work.WriteFile("src/BBSVEND/Large.CAT", Pattern(kLargeSize, 7));
  const fs::path iso = work.path() / "cut.iso";
  testing::MakeIsoImage(work.path() / "src", iso, ImageNames::kIso9660Level1);
  uint64_t large_starts = 0;
  {
    // The inner block lets go of this disc before the image is cut, so the disc opened afterwards
    // is the only one in use.
    Result<std::shared_ptr<CdDisc>> whole = CdDisc::Open(iso, "D:\\");
    ASSERT_TRUE(whole.ok());
    Result<std::optional<CdEntry>> found = whole.value()->Find({"BBSVEND", "LARGE.CAT"}, "D:\\X");
    ASSERT_TRUE(found.ok() && found.value());
    // The sector number is widened before the multiplication, so the byte offset is computed in 64
    // bits.
    large_starts = uint64_t{found.value()->first_sector} * CdDisc::kSectorSize;
  }
  // Leaves 102,407 bytes of the large file: 50 whole sectors and 7 bytes of the next. The folders
  // lie before the cut, so opening the disc and finding the file must still work, and only reading
  // may fail.
  fs::resize_file(iso, large_starts + 100 * 1024 + 7);
  Result<std::shared_ptr<CdDisc>> disc = CdDisc::Open(iso, "D:\\");
  ASSERT_TRUE(disc.ok());
  Result<std::optional<CdEntry>> found = disc.value()->Find({"BBSVEND", "LARGE.CAT"}, "D:\\X");
  ASSERT_TRUE(found.ok() && found.value());
  std::unique_ptr<InputFile> file =
      disc.value()->OpenFile(*found.value(), "D:\\BBSVEND\\LARGE.CAT");
  std::vector<char> buffer(550);
  // Reads on until a fault or the end. If the cut were taken for the end of the file, the last
  // result would be ok with 0 bytes and the assertion after the loop would fail.
  Result<size_t> got = file->Read(buffer.data(), buffer.size());
  while (got.ok() && got.value() > 0) got = file->Read(buffer.data(), buffer.size());
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.fault().message(), "Device I/O error");
  // The path is the one given to OpenFile; the disc itself was opened under "D:\\".
  EXPECT_EQ(got.fault().path, "D:\\BBSVEND\\LARGE.CAT");
  EXPECT_EQ(got.fault().host_file, iso.string());
}

// A raw image cut short, at a frame's end and inside one, read through its
// cue sheet and alone: a device fault once a window of the file reaches the
// cut.
TEST(CdDiscFaults, RawImageCutShortIsADeviceFault) {
  TempDir work;
  work.WriteFile("src/LARGE.CAT", Pattern(kLargeSize, 9));
  const fs::path iso = work.path() / "d.iso";
  testing::MakeIsoImage(work.path() / "src", iso, ImageNames::kIso9660Level1);
  uint64_t large_sector = 0;
  {
    Result<std::shared_ptr<CdDisc>> whole = CdDisc::Open(iso, "D:");
    ASSERT_TRUE(whole.ok());
    Result<std::optional<CdEntry>> found = whole.value()->Find({"LARGE.CAT"}, "D:");
    ASSERT_TRUE(found.ok() && found.value());
    // Only the sector number is kept. It holds for the raw image as well, where sector n is frame
    // n and starts at n * 2352.
    large_sector = found.value()->first_sector;
  }
  for (uint64_t extra : {uint64_t{0}, uint64_t{1000}}) {
    for (const char* open : {"d.cue", "d.bin"}) {
      SCOPED_TRACE(std::string(open) + " cut " + std::to_string(extra) + " bytes into a frame");
      // Made again in every round, because the round before has cut the data file and may have
      // removed the sheet.
      testing::MakeBinCue(iso, work.path() / "d.bin", work.path() / "d.cue");
      if (std::string(open) == "d.bin") fs::remove(work.path() / "d.cue");
      // Keeps 135 frames of the file, each with 2048 bytes of data, which is 276,480 bytes. The
      // first 256 KB are 128 sectors and so remain whole. With extra at 1000 the next frame is
      // there only in part and must not count as data.
      fs::resize_file(work.path() / "d.bin", (large_sector + 135) * 2352 + extra);
      Result<std::shared_ptr<CdDisc>> disc = CdDisc::Open(work.path() / open, "D:");
      ASSERT_TRUE(disc.ok());
      // Looks the name up and opens the file in one call. The cut does not touch the folder, so
      // this must succeed.
      Result<std::unique_ptr<InputFile>> file =
          disc.value()->OpenRead({"LARGE.CAT"}, "D:\\LARGE.CAT", CdDisc::WhenMissing::kNotFound);
      ASSERT_TRUE(file.ok());
      std::string bytes(100 * 1024, '\0');
      Result<size_t> first = file.value()->ReadAt(0, bytes.data(), bytes.size());
      ASSERT_TRUE(first.ok());
      // bytes started as zeros, so a read that returned too little would also show here as a
      // difference from the pattern.
      EXPECT_EQ(FirstDifference(bytes, Pattern(kLargeSize, 9).substr(0, bytes.size())), kSame);
      // Offset 296,960 is in sector 145 of the file, past the 135 that were kept. The folder still
      // gives the full size, so these bytes should exist, and the answer must be a fault and not a
      // short read.
      Result<size_t> past = file.value()->ReadAt(290 * 1024, bytes.data(), bytes.size());
      ASSERT_FALSE(past.ok());
      EXPECT_EQ(past.fault().message(), "Device I/O error");
      EXPECT_EQ(past.fault().path, "D:\\LARGE.CAT");
      // Through the cue sheet the fault names the sheet, although it is the data file that was
      // cut: the image reported is the one that was opened.
      EXPECT_EQ(past.fault().host_file, (work.path() / open).string());
    }
  }
}

}  // namespace
}  // namespace zambbs::host
