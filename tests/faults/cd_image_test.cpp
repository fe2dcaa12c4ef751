// SPDX-License-Identifier: GPL-3.0-or-later
// The program run on a drive D: that is a CD image: lists equal, byte for
// byte, those made from a folder holding the same catalogues, whatever the
// image's names and framing; a catalogue missing on the image, an image cut
// short and a file of random bytes end the run with their fault, and the
// output folder holds only the lists made before it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/disc/cd_drive.h"
#include "tests/fakes/child_process.h"
#include "tests/faults/fault_rig.h"
#include "tests/host/cd_images.h"
#include "tools/sample_disc/disc_writer.h"

namespace zambbs::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kListFiles = kCategories + 2;

// The sample disc in the folder "disc" of work, outside drives/.
fs::path WriteDiscFolder(const TempDir& work, int records_per_category) {
  sample_disc::DiscPlan plan;
  plan.disc = work.path() / "disc";
  plan.records_per_category = records_per_category;
  const std::string error = sample_disc::WriteDisc(plan);
  if (!error.empty()) throw std::runtime_error("sample disc: " + error);
  return plan.disc;
}

// Every file the run wrote: the output folder and the settings file.
std::map<std::string, std::string> RunOutput(const TempDir& work) {
  std::map<std::string, std::string> files;
  for (const std::string& name : FolderNames(work, kOutDir)) {
    files[name] = work.ReadFile(std::string(kOutDir) + "/" + name);
  }
  files[kSettingsName] = work.ReadFile(kSettingsName);
  return files;
}

// A run folder whose drive D: is the given host path (through a symlink
// when link is set, else the image itself is moved there).
struct ImageRun {
  TempDir work;

  void MakeDrive(const fs::path& image, bool link) {
    work.MakeDir(kOutDir);
    const fs::path drive = work.path() / "drives/D";
    if (link) {
      fs::create_symlink(image, drive);
    } else {
      fs::rename(image, drive);
    }
  }
};

std::map<std::string, std::string> FolderRunOutput(int records) {
  TempDir folder_run;
  LayDisc(folder_run, records);
  Finished ran = RunZambbs(folder_run.path(), "\r\r\r");
  EXPECT_EQ(ran.ExitCode(), 0) << ran.Describe();
  return RunOutput(folder_run);
}

// A whole run in the folder makes exactly the files of expected, byte for
// byte.
void ExpectRunMakes(const ImageRun& run, const std::map<std::string, std::string>& expected,
                    const ChildSetup& setup = {}) {
  Finished ran = RunZambbs(run.work.path(), "\r\r\r", setup);
  ASSERT_EQ(ran.ExitCode(), 0) << ran.Describe();
  EXPECT_EQ(ran.err, "");
  const std::map<std::string, std::string> got = RunOutput(run.work);
  ASSERT_EQ(got.size(), expected.size());
  for (const auto& [name, bytes] : expected) {
    ASSERT_TRUE(got.count(name)) << name;
    EXPECT_TRUE(got.at(name) == bytes) << name << " differs";
  }
}

// A read-only loop device over an image, detached when the test is done
// with it, whatever happens: a block device that is no CD drive, as a USB
// stick or a partition holding the disc's file system is.
class LoopDevice {
 public:
  explicit LoopDevice(const fs::path& image) {
    const std::string command = "losetup -r -f --show '" + image.string() + "' 2>/dev/null";
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char line[256] = "";
      if (fgets(line, sizeof line, pipe) != nullptr) device_ = line;
      if (pclose(pipe) != 0) device_.clear();
    }
    while (!device_.empty() && device_.back() == '\n') device_.pop_back();
  }
  ~LoopDevice() {
    if (device_.empty()) return;
    const std::string command = "losetup -d '" + device_ + "'";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "could not detach " << device_;
  }
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;

  // Empty when no loop device could be set up.
  const std::string& path() const { return device_; }

 private:
  std::string device_;
};

// The matrix of discs: each shape of tree, on each kind of ISO 9660 names,
// in each kind of image, makes the lists a folder of the same tree makes,
// byte for byte. Each test builds its images once and runs every cell.
enum class Shape {
  kSample,       // the sample disc as it is (its folders of one sector in level 1)
  kManySectors,  // BBSVEND also holds 300 other files: a folder of many sectors
  kDeep,         // the catalogues twelve folders down (CdDrive D:\A\...\J)
  kTenThousand,  // BBSVEND also holds 10,000 other files
};

constexpr const char* kDeepFolders = "A/B/C/D/E/F/G/H/I/J";

// The settings the run of shape starts with, beside the drives.
void WriteShapeSettings(const TempDir& work, Shape shape) {
  if (shape == Shape::kDeep) {
    std::string drive = std::string("D:\\") + kDeepFolders;
    std::replace(drive.begin(), drive.end(), '/', '\\');
    work.WriteFile(kSettingsName, SettingsText({{13, drive}}));
  }
}

// The tree of shape at root.
void LayTree(const fs::path& root, Shape shape, int records) {
  sample_disc::DiscPlan plan;
  plan.disc = shape == Shape::kDeep ? root / kDeepFolders : root;
  plan.records_per_category = records;
  const std::string error = sample_disc::WriteDisc(plan);
  if (!error.empty()) throw std::runtime_error("sample disc: " + error);
  const int others = shape == Shape::kManySectors ? 300 : shape == Shape::kTenThousand ? 10000 : 0;
  for (int i = 0; i < others; ++i) {
    std::ofstream(plan.disc / "BBSVEND" / ("F" + std::to_string(100000 + i) + ".TXT")) << i;
  }
}

std::map<std::string, std::string> FolderRunOutput(Shape shape, int records) {
  TempDir folder_run;
  LayTree(folder_run.path() / "drives/D", shape, records);
  folder_run.MakeDir(kOutDir);
  WriteShapeSettings(folder_run, shape);
  Finished ran = RunZambbs(folder_run.path(), "\r\r\r");
  EXPECT_EQ(ran.ExitCode(), 0) << ran.Describe();
  return RunOutput(folder_run);
}

// Every kind of image made from one ISO 9660 image: the paths a drive is
// linked to, by the kind's name.
std::vector<std::pair<std::string, fs::path>> MakeEveryKind(const fs::path& iso) {
  const fs::path folder = iso.parent_path();
  const std::string stem = iso.stem().string();
  MakeBinCue(iso, folder / (stem + ".bin"), folder / (stem + ".cue"));
  MakeNrg(iso, folder / (stem + ".nrg"), true);
  MakeNrg(iso, folder / (stem + "-2048.nrg"), false);
  return {{"iso", iso},
          {"bin/cue", folder / (stem + ".cue")},
          {"bin alone", folder / (stem + ".bin")},
          {"nrg of raw sectors", folder / (stem + ".nrg")},
          {"nrg of 2048-byte sectors", folder / (stem + "-2048.nrg")}};
}

void ExpectEveryCellMakes(Shape shape, const std::vector<ImageNames>& names_kinds) {
  constexpr int kRecords = 4;
  const std::map<std::string, std::string> expected = FolderRunOutput(shape, kRecords);
  ASSERT_EQ(expected.size(), kListFiles + 1u);
  TempDir images;
  LayTree(images.path() / "tree", shape, kRecords);
  const bool root = geteuid() == 0;
  for (ImageNames names : names_kinds) {
    const std::string name = names == ImageNames::kIso9660Level1 ? "level1"
                             : names == ImageNames::kJoliet      ? "joliet"
                             : names == ImageNames::kRockRidge   ? "rockridge"
                                                                 : "joliet-rockridge";
    SCOPED_TRACE(name);
    const fs::path iso = images.path() / name / "disc.iso";
    MakeIsoImage(images.path() / "tree", iso, names);
    std::vector<std::pair<std::string, fs::path>> kinds = MakeEveryKind(iso);
    // A block device that is no CD drive, where one can be set up.
    std::unique_ptr<LoopDevice> loop;
    if (root) loop = std::make_unique<LoopDevice>(iso);
    if (loop && !loop->path().empty()) kinds.emplace_back("loop device", loop->path());
    for (const auto& [kind, image] : kinds) {
      SCOPED_TRACE(kind);
      ImageRun run;
      WriteShapeSettings(run.work, shape);
      run.MakeDrive(image, true);
      ExpectRunMakes(run, expected);
    }
  }
}

const std::vector<ImageNames> kEveryNaming = {ImageNames::kIso9660Level1, ImageNames::kJoliet,
                                              ImageNames::kRockRidge, ImageNames::kJolietRockRidge};

TEST(CdImageMatrix, SampleDisc) { ExpectEveryCellMakes(Shape::kSample, kEveryNaming); }
TEST(CdImageMatrix, FolderOfManySectors) {
  ExpectEveryCellMakes(Shape::kManySectors, kEveryNaming);
}
TEST(CdImageMatrix, DeepTree) { ExpectEveryCellMakes(Shape::kDeep, kEveryNaming); }
// Rock Ridge, whose records are the longest: some 700 sectors of folder.
TEST(CdImageMatrix, FolderOfTenThousandFiles) {
  ExpectEveryCellMakes(Shape::kTenThousand, {ImageNames::kJolietRockRidge});
}

TEST(CdImageRun, ListsEqualTheFolderRunForEveryKindOfImage) {
  constexpr int kRecords = 25;
  const std::map<std::string, std::string> expected = FolderRunOutput(kRecords);
  ASSERT_EQ(expected.size(), kListFiles + 1u);

  struct Case {
    const char* name;
    ImageNames names;
    // "iso" the image itself as drives/D, "link" a symlink to it, "cue" and
    // "bin" a symlink to the raw image's cue sheet or to the .bin alone,
    // "nrg" and "nrg2048" a symlink to the Nero image made from it, of raw
    // or of 2048-byte sectors.
    std::string drive;
    // Made by the sample disc's own script rather than by xorriso here.
    bool by_script = false;
  };
  const Case cases[] = {
      {"level 1 image as the drive", ImageNames::kIso9660Level1, "iso"},
      {"level 1 image through a symlink", ImageNames::kIso9660Level1, "link"},
      {"Joliet image", ImageNames::kJoliet, "link"},
      {"Rock Ridge image", ImageNames::kRockRidge, "link"},
      {"bin/cue pair", ImageNames::kIso9660Level1, "cue"},
      {"bin without its cue sheet", ImageNames::kIso9660Level1, "bin"},
      {"Nero image of raw sectors", ImageNames::kIso9660Level1, "nrg"},
      {"Nero image of 2048-byte sectors", ImageNames::kIso9660Level1, "nrg2048"},
      {"image made by make_sample_iso.sh", ImageNames::kIso9660Level1, "link", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageRun run;
    const fs::path disc = WriteDiscFolder(run.work, kRecords);
    const fs::path iso = run.work.path() / "images/zam.iso";
    fs::create_directories(iso.parent_path());
    if (c.by_script) {
      const std::string command =
          std::string(ZAMBBS_SAMPLE_ISO_SCRIPT) + " '" + disc.string() + "' '" + iso.string() + "'";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
    } else {
      MakeIsoImage(disc, iso, c.names);
    }
    fs::remove_all(disc);
    if (c.drive == "cue" || c.drive == "bin") {
      MakeBinCue(iso, run.work.path() / "images/zam.bin", run.work.path() / "images/zam.cue");
      fs::remove(iso);
      if (c.drive == "bin") fs::remove(run.work.path() / "images/zam.cue");
      run.MakeDrive(run.work.path() / ("images/zam." + c.drive), true);
    } else if (c.drive == "nrg" || c.drive == "nrg2048") {
      MakeNrg(iso, run.work.path() / "images/zam.nrg", c.drive == "nrg");
      fs::remove(iso);
      run.MakeDrive(run.work.path() / "images/zam.nrg", true);
    } else {
      run.MakeDrive(iso, c.drive == "link");
    }

    ExpectRunMakes(run, expected);
  }
}

TEST(CdImageRun, BlockDeviceThatIsNoCdDriveIsReadAsAnImage) {
  if (geteuid() != 0) GTEST_SKIP() << "a loop device needs root (CI runs the tests as root)";
  constexpr int kRecords = 25;
  const std::map<std::string, std::string> expected = FolderRunOutput(kRecords);
  ImageRun run;
  const fs::path disc = WriteDiscFolder(run.work, kRecords);
  const fs::path iso = run.work.path() / "images/zam.iso";
  fs::create_directories(iso.parent_path());
  MakeIsoImage(disc, iso, ImageNames::kRockRidge);
  fs::remove_all(disc);
  LoopDevice loop(iso);
  if (loop.path().empty()) GTEST_SKIP() << "no loop device could be set up (losetup -r -f)";
  run.MakeDrive(loop.path(), true);

  ExpectRunMakes(run, expected);
}

// The DOS path of a catalogue on D: as the program shows it.
std::string CatalogDosPath(int category) { return "D:\\BBSVEND\\" + DirCode(category) + ".CAT"; }

// The lists of categories 1 to last, and nothing else.
std::vector<std::string> ListsUpTo(int last) {
  std::vector<std::string> names;
  for (int i = 1; i <= last; ++i) names.push_back(DirCode(i) + ".BBS");
  std::sort(names.begin(), names.end());
  return names;
}

// Stopped at category failed: its lists before it, nothing after it (no
// settings saved), the image untouched.
void ExpectStoppedAt(const ImageRun& run, const Finished& ran, int failed, const std::string& err) {
  EXPECT_EQ(ran.ExitCode(), 1) << ran.Describe();
  EXPECT_EQ(ran.err, err);
  EXPECT_EQ(FolderNames(run.work, kOutDir), ListsUpTo(failed - 1));
  for (int i = 1; i < failed; ++i) EXPECT_NE(run.work.ReadFile(ListFile(i)), "") << ListFile(i);
  EXPECT_FALSE(run.work.Exists(kSettingsName));
}

constexpr int kRecords = 3;
constexpr int kMissing = 5;

// The image cannot create a missing catalogue, as a read-only folder
// cannot: the run ends there.
TEST(CdImageFaults, MissingCatalogueIsTheReadOnlyFault) {
  ImageRun run;
  const fs::path disc = WriteDiscFolder(run.work, kRecords);
  fs::remove(disc / "BBSVEND" / (DirCode(kMissing) + ".CAT"));
  const fs::path iso = run.work.path() / "zam.iso";
  MakeIsoImage(disc, iso, ImageNames::kIso9660Level1);
  const std::string image_before = run.work.ReadFile("zam.iso");
  run.MakeDrive(iso, true);

  Finished ran = RunZambbs(run.work.path(), "\r\r\r");
  ExpectStoppedAt(run, ran, kMissing,
                  "zambbs: Permission denied: " + CatalogDosPath(kMissing) + "\n");
  EXPECT_TRUE(run.work.ReadFile("zam.iso") == image_before);
}

TEST(CdImageFaults, RandomBytesAreADeviceFaultAtTheFirstCatalogue) {
  ImageRun run;
  std::mt19937 random(1994);
  std::string bytes(256 * 1024, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  run.work.WriteFile("zam.iso", bytes);
  run.MakeDrive(run.work.path() / "zam.iso", true);

  Finished ran = RunZambbs(run.work.path(), "\r\r\r");
  const std::string image = fs::canonical(run.work.path() / "zam.iso").string();
  ExpectStoppedAt(run, ran, 1,
                  "zambbs: Device I/O error: " + CatalogDosPath(1) + " on " + image + "\n" +
                      "zambbs: " + image + " is not a CD image or drive\n");
}

// The image's host name in the report as it is where it is UTF-8 (on the
// screen in its code page, and from there in the log as UTF-8 again), its
// control and broken bytes escaped.
TEST(CdImageFaults, DeviceFaultNamesTheImageAsTheHostNamesIt) {
  struct Case {
    std::string name;
    std::string on_stderr;
    // The screen's row in the log: the code page's characters in UTF-8.
    std::string on_screen;
  };
  const Case cases[] = {
      {"jos\xc3\xa9.iso", "jos\xc3\xa9.iso", "jos\xc3\xa9.iso"},
      {"\xe6\x97\xa5.iso", "\xe6\x97\xa5.iso", "\\xe6\\x97\\xa5.iso"},
      {"a\x9b"
       "2J\xc2\x9b.iso",
       "a\\x9b"
       "2J\\xc2\\x9b.iso",
       "a\\x9b"
       "2J\\xc2\\x9b.iso"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.on_stderr);
    ImageRun run;
    run.work.WriteFile(c.name, std::string(64 * 1024, '\x5a'));
    run.MakeDrive(run.work.path() / c.name, true);
    const std::string folder = fs::canonical(run.work.path()).string();

    Finished ran = RunZambbs(run.work.path(), "\r\r\r");
    EXPECT_EQ(ran.ExitCode(), 1) << ran.Describe();
    const std::string image = folder + "/" + c.on_stderr;
    EXPECT_EQ(ran.err, "zambbs: Device I/O error: " + CatalogDosPath(1) + " on " + image + "\n" +
                           "zambbs: " + image + " is not a CD image or drive\n");
    EXPECT_NE(ran.out.find("Path: " + CatalogDosPath(1) + " on " + folder + "/" + c.on_screen),
              std::string::npos)
        << ran.out;
  }
}

// Cut inside the catalogues: the first category (in the order the lists
// are made) whose catalogue runs past the cut is a device fault.
TEST(CdImageFaults, ImageCutShortIsADeviceFaultAtTheFirstCatalogueCut) {
  ImageRun run;
  const fs::path disc = WriteDiscFolder(run.work, kRecords);
  const fs::path iso = run.work.path() / "zam.iso";
  // The first catalogue of the table has its extent first on the image,
  // so that a cut can leave it whole.
  MakeIsoImage(disc, iso, ImageNames::kIso9660Level1,
               "-find /BBSVEND/" + DirCode(1) + ".CAT -exec sort_weight 10 --");

  std::vector<uint64_t> ends;
  {
    Result<std::shared_ptr<host::CdDisc>> image = host::CdDisc::Open(iso, "D:");
    ASSERT_TRUE(image.ok());
    for (int i = 1; i <= kCategories; ++i) {
      auto found = image.value()->Find({"BBSVEND", DirCode(i) + ".CAT"}, "D:");
      ASSERT_TRUE(found.ok() && found.value()) << DirCode(i);
      ends.push_back(uint64_t{found.value()->first_sector} * host::CdDisc::kSectorSize +
                     found.value()->size);
    }
  }
  // The cut keeps the first catalogues whole (in whole sectors, as a disc
  // is read) and falls before the end of the next one.
  const uint64_t sector = host::CdDisc::kSectorSize;
  int failed = 2;
  uint64_t cut = 0;
  for (; failed <= kCategories; ++failed) {
    cut = std::max(cut, (ends[failed - 2] + sector - 1) / sector * sector);
    if (ends[failed - 1] > cut) break;
  }
  ASSERT_LE(failed, kCategories) << "no catalogue lies after the first ones on the image";
  fs::resize_file(iso, cut);
  run.MakeDrive(iso, true);

  Finished ran = RunZambbs(run.work.path(), "\r\r\r");
  ExpectStoppedAt(run, ran, failed,
                  "zambbs: Device I/O error: " + CatalogDosPath(failed) + " on " +
                      fs::canonical(run.work.path() / "zam.iso").string() + "\n");
}

// A cue sheet whose files would hold the libraries in open(2): a FIFO or a
// device as the data file it names, or as the .bin of the sheet's own name
// (which the libraries read whatever the sheet names, as when it names
// itself), however its FILE lines are spelt. The program opens each of
// them itself, without waiting, and the run ends at once, naming it.
TEST(CdImageFaults, ACueSheetWhoseDataFileIsNoFileEndsTheRunAtOnce) {
  struct Case {
    const char* name;
    std::string sheet;  // "@" stands for the .bin's name
    // What is in the .bin's place: "fifo", or "device" (a link to /dev/zero).
    std::string bin;
    // The file the fault names.
    std::string named = "zam.bin";
  };
  const std::string track = "  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n";
  const Case cases[] = {
      {"FILE names a FIFO", "FILE \"@\" BINARY\r\n" + track, "fifo"},
      {"a tab after FILE", "FILE\t\"@\"\tBINARY\r\n" + track, "fifo"},
      {"file in lower case, unquoted", "file @ BINARY\r\n" + track, "fifo"},
      {"FILE names a device", "FILE \"@\" BINARY\r\n" + track, "device"},
      // The .bin of the sheet's own name is not read at all: the sheet is
      // read as its own data file, which holds no disc.
      {"the sheet names itself", "FILE \"zam.cue\" BINARY\r\n" + track, "fifo", "zam.cue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageRun run;
    const fs::path images = run.work.path() / "images";
    fs::create_directories(images);
    const fs::path bin = images / "zam.bin";
    std::string sheet = c.sheet;
    if (size_t at = sheet.find('@'); at != std::string::npos) sheet.replace(at, 1, "zam.bin");
    run.work.WriteFile("images/zam.cue", sheet);
    if (c.bin == "fifo") {
      ASSERT_EQ(mkfifo(bin.c_str(), 0644), 0);
    } else {
      fs::create_symlink("/dev/zero", bin);
    }
    run.MakeDrive(images / "zam.cue", true);

    Finished ran = RunZambbs(run.work.path(), "\r\r\r");
    EXPECT_FALSE(ran.timed_out) << ran.Describe();
    const std::string named = fs::canonical(images).string() + "/" + c.named;
    ExpectStoppedAt(run, ran, 1,
                    "zambbs: Device I/O error: " + CatalogDosPath(1) + " on " + named + "\n" +
                        "zambbs: " + named + " is not a CD image or drive\n");
  }
}

// Cue sheets as the tools that dump discs write them, each beside its data
// files: the lists are those of the folder, and the folder of names made
// for the libraries is gone after the run. A sheet that names a file
// outside its own folder, or no file, is no disc.
TEST(CdImageRun, CueSheetsAsToolsWriteThem) {
  const std::map<std::string, std::string> expected = FolderRunOutput(kRecords);
  TempDir images;
  const fs::path disc = WriteDiscFolder(images, kRecords);
  MakeIsoImage(disc, images.path() / "zam.iso", ImageNames::kIso9660Level1);
  MakeBinCue(images.path() / "zam.iso", images.path() / "mode1.bin", images.path() / "mode1.cue");
  MakeBinCue(images.path() / "zam.iso", images.path() / "mode2.bin", images.path() / "mode2.cue",
             true);
  images.WriteFile("other.bin", std::string(2352 * 40, '\x5a'));

  const std::string mode1 = "  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n";
  const std::string audio =
      "  TRACK 02 AUDIO\r\n    INDEX 00 00:00:00\r\n    INDEX 01 00:02:00\r\n";
  struct Case {
    const char* name;
    std::string sheet_name;
    std::string sheet;
    // The files beside the sheet: its name there, and the image it is
    // ("mode1.bin", "mode2.bin", "zam.iso", "other.bin", "fifo").
    std::vector<std::pair<std::string, std::string>> files;
    // The fault, when the sheet is no disc: "" for the lists.
    bool refused = false;
  };
  const Case cases[] = {
      {"the data file named after its track",
       "Game.cue",
       "FILE \"Game (Track 1).bin\" BINARY\r\n" + mode1,
       {{"Game (Track 1).bin", "mode1.bin"}}},
      {"another disc's .bin of the sheet's name beside it",
       "zam.cue",
       "FILE \"Track01.bin\" BINARY\r\n" + mode1,
       {{"Track01.bin", "mode1.bin"}, {"zam.bin", "other.bin"}}},
      {"MODE1/2048 over the ISO image",
       "zam.cue",
       "FILE \"zam.iso\" BINARY\r\n  TRACK 01 MODE1/2048\r\n    INDEX 01 00:00:00\r\n",
       {{"zam.iso", "zam.iso"}}},
      {"MODE2/2352",
       "zam.cue",
       "FILE \"zam.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n"
       "    INDEX 01 00:00:00\r\n",
       {{"zam.bin", "mode2.bin"}}},
      {"a data track, then audio, in one file",
       "zam.cue",
       "FILE \"zam.bin\" BINARY\r\n" + mode1 + "  TRACK 02 AUDIO\r\n    INDEX 01 00:06:00\r\n",
       {{"zam.bin", "mode1.bin"}}},
      {"a data track, then audio, in two files",
       "Game.cue",
       "FILE \"Game (Track 1).bin\" BINARY\r\n" + mode1 + "FILE \"Game (Track 2).bin\" BINARY\r\n" +
           audio,
       {{"Game (Track 1).bin", "mode1.bin"}, {"Game (Track 2).bin", "other.bin"}}},
      {"a byte order mark, REM, CATALOG and CD-TEXT lines",
       "zam.cue",
       "\xEF\xBB\xBFREM GENRE Shareware\r\nREM COMMENT \"dumped\"\r\nCATALOG 0000000000000\r\n"
       "TITLE \"ZAM CD\"\r\nPERFORMER \"ZAM\"\r\nFILE \"zam.bin\" BINARY\r\n" +
           mode1,
       {{"zam.bin", "mode1.bin"}}},
      {"CR line ends and lower case",
       "zam.cue",
       "file zam.bin binary\r  track 01 mode1/2352\r    index 01 00:00:00\r",
       {{"zam.bin", "mode1.bin"}}},
      {"the data file in a folder below the sheet",
       "zam.cue",
       "FILE \"bin/zam.bin\" BINARY\r\n" + mode1,
       {{"bin/zam.bin", "mode1.bin"}}},
      // libcdio would open it by name, and wait on the FIFO.
      {"CDTEXTFILE naming a FIFO",
       "zam.cue",
       "CDTEXTFILE \"text.cdt\"\r\nFILE \"zam.bin\" BINARY\r\n" + mode1,
       {{"zam.bin", "mode1.bin"}, {"text.cdt", "fifo"}}},
      {"FILE names a file by an absolute name",
       "zam.cue",
       "FILE \"@/zam.bin\" BINARY\r\n" + mode1,
       {{"zam.bin", "mode1.bin"}},
       true},
      {"FILE names a file above the sheet's folder",
       "zam.cue",
       "FILE \"../images/zam.bin\" BINARY\r\n" + mode1,
       {{"zam.bin", "mode1.bin"}},
       true},
      {"no FILE line", "zam.cue", mode1, {{"zam.bin", "mode1.bin"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageRun run;
    const fs::path folder = run.work.path() / "images";
    for (const auto& [name, kind] : c.files) {
      fs::create_directories((folder / name).parent_path());
      if (kind == "fifo") {
        ASSERT_EQ(mkfifo((folder / name).c_str(), 0644), 0);
      } else {
        fs::copy_file(images.path() / kind, folder / name);
      }
    }
    std::string sheet = c.sheet;
    if (size_t at = sheet.find('@'); at != std::string::npos) sheet.replace(at, 1, folder.string());
    run.work.WriteFile("images/" + c.sheet_name, sheet);
    run.MakeDrive(folder / c.sheet_name, true);
    run.work.MakeDir("tmp");
    ChildSetup setup;
    setup.wrapper = {"env", "TMPDIR=" + (run.work.path() / "tmp").string()};

    if (c.refused) {
      Finished ran = RunZambbs(run.work.path(), "\r\r\r", setup);
      const std::string named = fs::canonical(folder / c.sheet_name).string();
      ExpectStoppedAt(run, ran, 1,
                      "zambbs: Device I/O error: " + CatalogDosPath(1) + " on " + named + "\n" +
                          "zambbs: " + named + " is not a CD image or drive\n");
    } else {
      ExpectRunMakes(run, expected, setup);
    }
    EXPECT_TRUE(fs::is_empty(run.work.path() / "tmp"));
  }
}

// The image is replaced by a FIFO right after the program has opened it
// (strace stops the program there, and the helper too at its own first
// open of that name): neither opens the name again, both read the image
// that was opened, and the lists are those of the folder.
TEST(CdImageRun, AnImageSwappedForAFifoOnceOpenedIsStillTheImageRead) {
  const std::map<std::string, std::string> expected = FolderRunOutput(kRecords);
  ImageRun run;
  const fs::path disc = WriteDiscFolder(run.work, kRecords);
  const fs::path iso = run.work.path() / "images/zam.iso";
  fs::create_directories(iso.parent_path());
  MakeIsoImage(disc, iso, ImageNames::kIso9660Level1);
  run.MakeDrive(iso, true);

  const fs::path log = run.work.path() / "strace.log";
  std::ofstream(log).flush();
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  inotify_add_watch(watch, log.c_str(), IN_MODIFY);
  const char* asan = getenv("ASAN_OPTIONS");
  ChildSetup setup;
  // LeakSanitizer cannot work under ptrace; the sanitizer build leaves it out.
  setup.wrapper = {
      "env",    "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") + ":detect_leaks=0",
      "strace", "-f",
      "-o",     log.string(),
      "-P",     fs::canonical(iso).string(),
      "-e",     "trace=openat",
      "-e",     "inject=openat:signal=SIGSTOP:when=1"};
  std::unique_ptr<Child> child = Child::Start(run.work.path(), "\r\r\r", setup);
  auto read_log = [&log] {
    std::ifstream in(log, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  // With -f each line starts with the process id.
  const std::string stopped = " --- stopped by SIGSTOP ---";
  std::string text = read_log();
  while (text.find(stopped) == std::string::npos) {
    ASSERT_TRUE(child->PumpUntilReadable(watch, kRunTimeout)) << "no stop: " << text;
    alignas(inotify_event) char events[sizeof(inotify_event) + NAME_MAX + 1];
    while (read(watch, events, sizeof events) > 0) {
    }
    text = read_log();
  }
  close(watch);
  const size_t line = text.rfind('\n', text.find(stopped)) + 1;
  const pid_t pid = static_cast<pid_t>(std::stol(text.substr(line)));
  const fs::path fifo = run.work.path() / "images/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  fs::rename(fifo, iso);
  ASSERT_EQ(kill(pid, SIGCONT), 0);

  Finished ran = child->Wait();
  ASSERT_EQ(ran.ExitCode(), 0) << ran.Describe() << "\n" << read_log();
  EXPECT_EQ(RunOutput(run.work), expected);
}

}  // namespace
}  // namespace zambbs::testing
