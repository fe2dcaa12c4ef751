// SPDX-License-Identifier: GPL-3.0-or-later
// Settings, layout files and folders that would lead the program out of its
// place or onto files that are not files: every path stays inside the run
// folder (the root of the current drive) and the folders its drives link to,
// nothing but a regular file is read or replaced, nothing blocks, and the
// combined list never copies itself.
//
// Each case runs the program in a folder "run" inside a folder of the test's
// own, so that anything written beside the run folder shows.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/fakes/child_process.h"
#include "tests/faults/fault_rig.h"
#include "tests/faults/stopped_run.h"
#include "tests/host/cd_images.h"
#include "tools/sample_disc/disc_writer.h"

namespace zambbs::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 3;

// The outer folder, with the run folder "run" in it laid out as the program
// finds its host: drives/D the sample disc, drives/C/TEMP the output folder.
class Place {
 public:
  Place() {
    sample_disc::DiscPlan plan;
    plan.disc = run() / "drives/D";
    plan.records_per_category = kRecords;
    EXPECT_EQ(sample_disc::WriteDisc(plan), "");
    fs::create_directories(run() / kOutDir);
  }

  fs::path run() const { return outer_.path() / "run"; }
  fs::path at(const std::string& relative) const { return run() / relative; }
  void Write(const std::string& relative, const std::string& bytes) const {
    outer_.WriteFile("run/" + relative, bytes);
  }
  std::string Read(const std::string& relative) const { return outer_.ReadFile("run/" + relative); }
  bool Exists(const std::string& relative) const {
    std::error_code error;
    return fs::symlink_status(at(relative), error).type() != fs::file_type::not_found;
  }
  // Sorted names in a folder below the run folder ("" for itself).
  std::vector<std::string> Names(const std::string& relative) const {
    return FolderNames(outer_, relative.empty() ? "run" : "run/" + relative);
  }
  // The outer folder: the run folder and what a case put there on purpose.
  std::vector<std::string> OuterNames() const { return FolderNames(outer_, "."); }
  void MakeFifo(const std::string& relative) const {
    ASSERT_EQ(mkfifo(at(relative).c_str(), 0644), 0) << relative;
  }
  void Link(const std::string& relative, const fs::path& target) const {
    fs::create_symlink(target, at(relative));
  }

 private:
  TempDir outer_;
};

// The 39 list names and the two ALLFILES files as the default settings
// write them, sorted as FolderNames sorts.
std::vector<std::string> AllOutputNames() {
  std::vector<std::string> names = {"ALLFILES.BBS", "ALLFILES.LST"};
  for (int i = 1; i <= kCategories; ++i) names.push_back(DirCode(i) + ".BBS");
  std::sort(names.begin(), names.end());
  return names;
}

bool IsFifo(const fs::path& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

struct Case {
  const char* name;
  std::function<void(const Place&)> lay;
  const char* keys;
  int exit_code;
  // The whole of stderr, "<run>" standing for the run folder's host path.
  std::string err;
  std::function<void(const Place&, const Finished&)> check;
  // Extra names expected beside "run" in the outer folder.
  std::vector<std::string> outer = {};
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place place;
    c.lay(place);
    Finished ran = RunZambbs(place.run(), c.keys);
    EXPECT_FALSE(ran.timed_out) << ran.Describe();
    EXPECT_EQ(ran.ExitCode(), c.exit_code) << ran.Describe();
    std::string err = c.err;
    for (size_t at = err.find("<run>"); at != std::string::npos; at = err.find("<run>")) {
      err.replace(at, 5, place.run().string());
    }
    EXPECT_EQ(ran.err, err);
    std::vector<std::string> outer = c.outer;
    outer.push_back("run");
    std::sort(outer.begin(), outer.end());
    EXPECT_EQ(place.OuterNames(), outer) << "written beside the run folder";
    c.check(place, ran);
  }
}

void Nothing(const Place&) {}

// The report of an access error on a DOS path, with the line that says what
// it is on the host (relative below the run folder).
std::string AccessError(const std::string& dos, const std::string& relative) {
  return "zambbs: Path/File access error: " + dos + "\nzambbs: " + dos + " is <run>/" + relative +
         "\n";
}

TEST(HostilePlaces, EveryPathStaysInsideTheRunFolder) {
  // A folder beside the run folder with the name a climbing path would
  // reach: it must stay empty.
  auto trap = [](const Place& p) { fs::create_directories(p.run() / "../X"); };
  RunCases({
      {"an empty OutDir typed on the options screen is the root of the current drive", Nothing,
       "\r\rF\r\r", 0, "",
       [](const Place& p, const Finished&) {
         std::vector<std::string> expected = AllOutputNames();
         for (const char* name : {"ZAMBBS.DAT", "drives"}) expected.push_back(name);
         std::sort(expected.begin(), expected.end());
         EXPECT_EQ(p.Names(""), expected);
         EXPECT_EQ(p.Read("ZAMBBS.DAT"), SettingsText({{15, ""}}));
         EXPECT_FALSE(fs::exists("/ZAM_iles.BBS"));
       }},
      {"a typed \\TMP\\X starts at the run folder",
       [](const Place& p) { fs::create_directories(p.at("TMP/X")); }, "\r\rF\\TMP\\X\r\r", 0, "",
       [](const Place& p, const Finished&) { EXPECT_EQ(p.Names("TMP/X"), AllOutputNames()); }},
      {"a typed \\TMP\\X that is not in the run folder is not found", Nothing, "\r\rF\\TMP\\X\r\r",
       1,
       "zambbs: Path not found: \\TMP\\X\\ZAM_iles.BBS\n"
       "zambbs: \\TMP is <run>/TMP, which does not exist\n",
       [](const Place& p, const Finished&) { EXPECT_FALSE(p.Exists("TMP")); }},
      {"a relative OutDir climbing out stops at the run folder",
       [&](const Place& p) {
         trap(p);
         fs::create_directories(p.at("X"));
         p.Write("ZAMBBS.DAT", SettingsText({{15, "..\\..\\X"}}));
       },
       "\r\r\r",
       0,
       "",
       [](const Place& p, const Finished&) {
         EXPECT_EQ(p.Names("X"), AllOutputNames());
         EXPECT_TRUE(fs::is_empty(p.run() / "../X"));
       },
       {"X"}},
      // "..", as under DOS, leaves only a folder that exists: the list's name
      // is none, so the path is not found and nothing is written anywhere.
      {"a ListExt climbing out is not found",
       [&](const Place& p) {
         trap(p);
         p.Write("ZAMBBS.DAT", SettingsText({{1, "\\..\\..\\..\\..\\x"}, {17, " 0 "}}));
       },
       "\r\r\r",
       1,
       "zambbs: Path not found: C:\\TEMP\\" + DirCode(1) + ".\\..\\..\\..\\..\\x\n" +
           "zambbs: C:\\TEMP\\" + DirCode(1) + ". is <run>/" + kOutDir + "/" + DirCode(1) +
           "., which does not exist\n",
       [](const Place& p, const Finished&) {
         EXPECT_FALSE(p.Exists("drives/C/x"));
         EXPECT_EQ(p.Names(kOutDir), std::vector<std::string>{});
         EXPECT_TRUE(fs::is_empty(p.run() / "../X"));
       },
       {"X"}},
      {"a layout file whose OutDir climbs out",
       [&](const Place& p) {
         trap(p);
         fs::create_directories(p.at("X"));
         p.Write("EVIL.CFG",
                 "BBS,|,Y,1,21,31,0,34,34,R,R,ZIP,D:,N,0,\"..\\..\\..\\X\",<ZAM>,0,0,N,79\r\n");
       },
       "evil.cfg\r\r\r",
       0,
       "",
       [](const Place& p, const Finished&) {
         std::vector<std::string> lists = AllOutputNames();
         lists.erase(lists.begin(), lists.begin() + 2);  // MakeAllFiles N
         EXPECT_EQ(p.Names("X"), lists);
         EXPECT_TRUE(fs::is_empty(p.run() / "../X"));
       },
       {"X"}},
      {"a layout file path typed at the prompt climbing out is not found there",
       [](const Place& p) {
         std::ofstream(p.run() / "../OUT.CFG")
             << "TXT,|,Y,1,21,31,0,34,34,R,R,ZIP,D:,N,0,C:\\TEMP,<ZAM>,0,0,N,79\r\n";
       },
       "..\\OUT.CFG\rQ",
       0,
       "",
       [](const Place& p, const Finished&) {
         // The file outside was not read: the defaults stand, not its TXT.
         EXPECT_EQ(p.Read("ZAMBBS.DAT"), SettingsText());
       },
       {"OUT.CFG"}},
      {"a dangling symlink in place of a catalogue creates nothing",
       [](const Place& p) {
         fs::remove(p.at(CatalogFile(2)));
         p.Link(CatalogFile(2), p.run() / "../created.CAT");
       },
       "\r\r\r", 1, AccessError("D:\\BBSVEND\\" + DirCode(2) + ".CAT", CatalogFile(2)),
       [](const Place& p, const Finished&) {
         EXPECT_EQ(p.Names(kOutDir), std::vector<std::string>{DirCode(1) + ".BBS"});
       }},
      {"a dangling symlink in place of a list creates nothing",
       [](const Place& p) { p.Link(ListFile(1), p.run() / "../created.BBS"); }, "\r\r\r", 1,
       AccessError(ListDosPath(1), ListFile(1)),
       [](const Place& p, const Finished&) { EXPECT_TRUE(fs::is_symlink(p.at(ListFile(1)))); }},
  });
}

// A setting whose path DOS would refuse: ".." after a list's name, which is
// no folder (the lists of an earlier run there are files), is "Path not
// found"; a control byte in a name is "Path/File access error" (the line after it
// says where the name would have been, escaped). The run stops at the
// first list, and no list lands in another place under another name.
TEST(HostilePlaces, PathsAreResolvedAsDosResolvesThem) {
  const std::string first = "C:\\TEMP\\" + DirCode(1);
  auto nothing_written = [](const Place& p, const Finished&) {
    EXPECT_EQ(p.Names(kOutDir), std::vector<std::string>{});
    EXPECT_EQ(p.Names("drives/C"), std::vector<std::string>{"TEMP"});
  };
  auto settings = [](std::initializer_list<std::pair<int, std::string>> changed) {
    return [text = SettingsText(changed)](const Place& p) { p.Write(kSettingsName, text); };
  };
  RunCases({
      {"ListExt BBS\\..\\x", settings({{1, "BBS\\..\\x"}}), "\r\r\r", 1,
       "zambbs: Path not found: " + first + ".BBS\\..\\x\n" + "zambbs: " + first +
           ".BBS is <run>/" + kOutDir + "/" + DirCode(1) + ".BBS, which does not exist\n",
       [&](const Place& p, const Finished& ran) {
         // Not written, so the settings stay as they were.
         EXPECT_EQ(p.Names(kOutDir), std::vector<std::string>{});
         EXPECT_FALSE(p.Exists("drives/C/TEMP/x")) << ran.Describe();
       }},
      {"ListExt BBS\\..\\x over the lists of an earlier run",
       [](const Place& p) {
         p.Write(kSettingsName, SettingsText({{1, "BBS\\..\\x"}}));
         p.Write(ListFile(1), "an earlier list\r\n");
       },
       "\r\r\r", 1,
       "zambbs: Path not found: " + first + ".BBS\\..\\x\n" + "zambbs: " + first +
           ".BBS is <run>/" + ListFile(1) + ", which is no folder\n",
       [](const Place& p, const Finished&) {
         EXPECT_EQ(p.Names(kOutDir), std::vector<std::string>{DirCode(1) + ".BBS"});
         EXPECT_EQ(p.Read(ListFile(1)), "an earlier list\r\n");
       }},
      {"a tab in ListExt", settings({{1, "B\tS"}}), "\r\r\r", 1,
       "zambbs: Path/File access error: " + first + ".B\\x09S\nzambbs: " + first +
           ".B\\x09S is <run>/" + kOutDir + "/" + DirCode(1) + ".B\\x09S\n",
       nothing_written},
      {"a line feed in ListExt", settings({{1, "B\nS"}}), "\r\r\r", 1,
       "zambbs: Path/File access error: " + first + ".B\\x0aS\nzambbs: " + first +
           ".B\\x0aS is <run>/" + kOutDir + "/" + DirCode(1) + ".B\\x0aS\n",
       nothing_written},
      {"a tab in OutDir", settings({{15, "C:\\TE\tMP"}}), "\r\r\r", 1,
       "zambbs: Path/File access error: C:\\TE\\x09MP\\" + DirCode(1) +
           ".BBS\nzambbs: C:\\TE\\x09MP\\" + DirCode(1) + ".BBS is <run>/drives/C/TE\\x09MP/" +
           DirCode(1) + ".BBS\n",
       nothing_written},
      {"an escape in CdDrive", settings({{13, "D:\x1b"}}), "\r\r\r", 1,
       "zambbs: Path/File access error: D:\\x1b\\BBSVEND\\" + DirCode(1) +
           ".CAT\nzambbs: D:\\x1b\\BBSVEND\\" + DirCode(1) +
           ".CAT is <run>/drives/D/\\x1b/BBSVEND/" + DirCode(1) + ".CAT\n",
       nothing_written},
  });
}

// A link to a file that exists is followed, as sysops link lists into the
// file areas of their BBS: the file it names is replaced and the link stays.
TEST(HostilePlaces, ExistingSymlinksAreFollowedAndKept) {
  RunCases({
      {"a list linked into a file area",
       [](const Place& p) {
         fs::create_directories(p.at("area"));
         p.Write("area/business.lst", "old list\r\n");
         fs::permissions(p.at("area/business.lst"), fs::perms(0640));
         p.Link(ListFile(2), p.at("area/business.lst"));
       },
       "\r\r\r", 0, "",
       [](const Place& p, const Finished&) {
         EXPECT_TRUE(fs::is_symlink(p.at(ListFile(2))));
         EXPECT_NE(p.Read("area/business.lst"), "old list\r\n");
         EXPECT_EQ(fs::status(p.at("area/business.lst")).permissions(), fs::perms(0640));
         EXPECT_EQ(p.Names("area"), std::vector<std::string>{"business.lst"});
       }},
  });
}

TEST(HostilePlaces, OnlyRegularFilesAreReadOrReplaced) {
  RunCases({
      {"ZAMBBS.DAT linked to a FIFO: the save goes into the output folder",
       [](const Place& p) {
         p.MakeFifo("pipe");
         p.Link("ZAMBBS.DAT", "pipe");
       },
       "r\rQ", 0, "",
       [](const Place& p, const Finished& ran) {
         EXPECT_EQ(ran.out.find("NOT saved"), std::string::npos) << ran.out;
         EXPECT_TRUE(IsFifo(p.at("pipe")));
         EXPECT_TRUE(fs::is_symlink(p.at("ZAMBBS.DAT")));
         EXPECT_EQ(p.Read(std::string(kOutDir) + "/ZAMBBS.DAT"),
                   SettingsText({{2, " "}, {9, " 3 "}}));
       }},
      {"a FIFO as a catalogue",
       [](const Place& p) {
         fs::remove(p.at(CatalogFile(2)));
         p.MakeFifo(CatalogFile(2));
       },
       "\r\r\r", 1, AccessError("D:\\BBSVEND\\" + DirCode(2) + ".CAT", CatalogFile(2)),
       [](const Place& p, const Finished&) {
         EXPECT_EQ(p.Names(kOutDir), std::vector<std::string>{DirCode(1) + ".BBS"});
       }},
      {"a FIFO as a list", [](const Place& p) { p.MakeFifo(ListFile(2)); }, "\r\r\r", 1,
       AccessError(ListDosPath(2), ListFile(2)),
       [](const Place& p, const Finished&) {
         EXPECT_TRUE(IsFifo(p.at(ListFile(2))));
         EXPECT_FALSE(p.Exists(ListFile(3)));
       }},
      {"a FIFO as ALLFILES.LST",
       [](const Place& p) { p.MakeFifo(std::string(kOutDir) + "/ALLFILES.LST"); }, "\r\r\r", 1,
       AccessError("C:\\TEMP\\ALLFILES.LST", std::string(kOutDir) + "/ALLFILES.LST"),
       [](const Place& p, const Finished&) {
         EXPECT_TRUE(p.Exists(std::string(kOutDir) + "/ALLFILES.BBS"));
         EXPECT_FALSE(p.Exists("ZAMBBS.DAT"));
       }},
      {"a FIFO as the layout file typed at the prompt is a file that cannot be read",
       [](const Place& p) {
         p.MakeFifo("PIPE.CFG");
         p.Write("ZAMBBS.DAT", SettingsText({{1, "TXT"}}));
       },
       "pipe.cfg\rQ", 0, "",
       [](const Place& p, const Finished&) {
         // The import failed: beep, two lines, and the defaults are saved.
         EXPECT_EQ(p.Read("ZAMBBS.DAT"), SettingsText());
       }},
  });
}

// As root a device node can be made in the test folder; the save must not
// rename a file over it (a link to /dev/null would otherwise replace the
// system's /dev/null).
TEST(HostilePlaces, SettingsLinkedToADeviceLeaveTheDeviceAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
  RunCases({
      {"ZAMBBS.DAT linked to a character device",
       [](const Place& p) {
         ASSERT_EQ(mknod(p.at("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
         p.Link("ZAMBBS.DAT", p.at("null"));
       },
       "\rQ", 0, "",
       [](const Place& p, const Finished&) {
         struct stat info {};
         ASSERT_EQ(stat(p.at("null").c_str(), &info), 0);
         EXPECT_TRUE(S_ISCHR(info.st_mode));
         EXPECT_EQ(p.Read(std::string(kOutDir) + "/ZAMBBS.DAT"), SettingsText());
       }},
  });
}

// A list that is the combined list itself, through a link, would be copied
// into itself; it is an access error instead of a copy without end.
TEST(HostilePlaces, ListThatIsTheCombinedListIsAnAccessError) {
  RunCases({
      {"a list linked to ALLFILES.BBS",
       [](const Place& p) {
         p.Write(std::string(kOutDir) + "/ALLFILES.BBS", "an earlier combined list\r\n");
         p.Link(ListFile(2), "ALLFILES.BBS");
       },
       // The file is the list of category 2 now: the combined list is not
       // written over it under its other name.
       "\r\r\r", 1, AccessError("C:\\TEMP\\ALLFILES.BBS", std::string(kOutDir) + "/ALLFILES.BBS"),
       [](const Place& p, const Finished&) {
         // The category pass wrote the list through its link; the combined
         // list was not made, so that file is the list of category 2.
         EXPECT_TRUE(fs::is_symlink(p.at(ListFile(2))));
         const std::string list = p.Read(ListFile(2));
         EXPECT_LT(list.size(), 4096u);
         EXPECT_NE(list, "an earlier combined list\r\n");
         EXPECT_FALSE(p.Exists(std::string(kOutDir) + "/ALLFILES.LST"));
         for (const std::string& name : p.Names(kOutDir)) EXPECT_NE(name[0], '.') << name;
       }},
  });
}

// Two names of the run that lead to one file (a link the sysop made): the
// second write would lose the first file of the run under the other name,
// and is an access error before anything is written. The same name written
// twice (ALLFILES.LST as the combined list and the report, with ListExt LST)
// and a hard link, which a replacing write parts, are no such case.
TEST(HostilePlaces, NoFileOfTheRunIsWrittenAgainUnderAnotherName) {
  Place reference;
  ASSERT_EQ(RunZambbs(reference.run(), "\r\r\r").ExitCode(), 0);
  const std::string list2 = reference.Read(ListFile(2));
  const std::string report = reference.Read(std::string(kOutDir) + "/ALLFILES.LST");
  const std::string lst = std::string(kOutDir) + "/ALLFILES.LST";
  const std::string settings_beside = std::string(kOutDir) + "/" + kSettingsName;
  RunCases({
      {"a list linked to an earlier list",
       [](const Place& p) {
         p.Write(ListFile(2), "old\r\n");
         p.Link(ListFile(3), DirCode(2) + ".BBS");
       },
       "\r\r\r", 1, AccessError(ListDosPath(3), ListFile(3)),
       [&](const Place& p, const Finished&) {
         EXPECT_EQ(p.Read(ListFile(2)), list2);
         EXPECT_FALSE(p.Exists(lst));
       }},
      {"the report linked to a list",
       [](const Place& p) { p.Link(std::string(kOutDir) + "/ALLFILES.LST", DirCode(2) + ".BBS"); },
       "\r\r\r", 1, AccessError("C:\\TEMP\\ALLFILES.LST", lst),
       [&](const Place& p, const Finished&) { EXPECT_EQ(p.Read(ListFile(2)), list2); }},
      // The settings the run read are its file of that name: the list that
      // is the same file is refused, and the settings stay as they were.
      {"the settings linked to a list",
       [](const Place& p) {
         p.Write(ListFile(2), SettingsText());
         p.Link(kSettingsName, fs::path(kOutDir) / (DirCode(2) + ".BBS"));
       },
       "\r\r\r", 1, AccessError(ListDosPath(2), ListFile(2)),
       [&](const Place& p, const Finished&) {
         EXPECT_EQ(p.Read(ListFile(2)), SettingsText());
         EXPECT_FALSE(p.Exists(settings_beside));
       }},
      // The settings the run read are its file of that name: a list linked
      // to them is refused, and they are saved in their place.
      {"a list linked to the settings",
       [](const Place& p) {
         p.Write(kSettingsName, SettingsText());
         p.Link(ListFile(3), fs::path("../../..") / kSettingsName);
       },
       "\r\r\r", 1, AccessError(ListDosPath(3), ListFile(3)),
       [&](const Place& p, const Finished&) {
         EXPECT_EQ(p.Read(kSettingsName), SettingsText());
         EXPECT_FALSE(p.Exists(settings_beside));
       }},
      {"ALLFILES.LST twice by its own name",
       [](const Place& p) {
         p.Write(kSettingsName, SettingsText({{1, "LST"}}));
       },
       "\r\r\r", 0, "",
       [&](const Place& p, const Finished&) {
         EXPECT_EQ(p.Read(lst).substr(0, 64), report.substr(0, 64));
       }},
      {"a list hard-linked to another",
       [](const Place& p) {
         p.Write(ListFile(2), "old\r\n");
         fs::create_hard_link(p.at(ListFile(2)), p.at(ListFile(3)));
       },
       "\r\r\r", 0, "",
       [&](const Place& p, const Finished&) {
         EXPECT_EQ(p.Read(ListFile(2)), list2);
         EXPECT_NE(p.Read(ListFile(3)), list2);
       }},
  });
}

// The catalogues by name with their bytes.
std::map<std::string, std::string> Catalogues(const Place& p) {
  std::map<std::string, std::string> catalogues;
  for (const std::string& name : p.Names(kDiscDir)) {
    catalogues[name] = p.Read(std::string(kDiscDir) + "/" + name);
  }
  return catalogues;
}

// A list, the combined list or the settings file that would replace a
// catalogue of the run, by its name or through a link to one that is still
// to be read, is an access error before anything is written, and every
// catalogue stays as it was.
TEST(HostilePlaces, NothingTheRunReadsIsReplaced) {
  auto catalogues_intact = [](const Place& p) {
    Place fresh;
    EXPECT_TRUE(Catalogues(p) == Catalogues(fresh)) << "a catalogue changed";
  };
  const std::string into_catalogues = SettingsText({{1, "CAT"}, {15, "D:\\BBSVEND"}});
  RunCases({
      {"lists into the catalogues' folder with their extension",
       [&](const Place& p) { p.Write(kSettingsName, into_catalogues); }, "\r\r\r", 1,
       AccessError("D:\\BBSVEND\\" + DirCode(1) + ".CAT", CatalogFile(1)),
       [&](const Place& p, const Finished&) {
         catalogues_intact(p);
         EXPECT_EQ(p.Names(kOutDir), std::vector<std::string>{});
         EXPECT_EQ(p.Read(kSettingsName), into_catalogues);
       }},
      {"a list linked to a catalogue still to be read",
       [](const Place& p) { p.Link(ListFile(1), p.at(CatalogFile(5))); }, "\r\r\r", 1,
       AccessError(ListDosPath(1), ListFile(1)),
       [&](const Place& p, const Finished&) {
         catalogues_intact(p);
         EXPECT_EQ(p.Names(kOutDir), std::vector<std::string>{DirCode(1) + ".BBS"});
         EXPECT_FALSE(p.Exists(kSettingsName));
       }},
      {"the combined list linked to a catalogue",
       [](const Place& p) { p.Link(std::string(kOutDir) + "/ALLFILES.BBS", p.at(CatalogFile(2))); },
       "\r\r\r", 1, AccessError("C:\\TEMP\\ALLFILES.BBS", std::string(kOutDir) + "/ALLFILES.BBS"),
       [&](const Place& p, const Finished&) {
         catalogues_intact(p);
         EXPECT_FALSE(p.Exists(kSettingsName));
       }},
      // The settings file cannot be replaced where it is, and its second
      // place, in the output folder, links to a catalogue: not saved.
      {"the settings' second place linked to a catalogue",
       [](const Place& p) {
         p.Write(kSettingsName, SettingsText());
         fs::permissions(p.at(kSettingsName), fs::perms::owner_read | fs::perms::group_read);
         p.Link(std::string(kOutDir) + "/" + kSettingsName, p.at(CatalogFile(3)));
       },
       "\r\r\r", 0, "",
       [&](const Place& p, const Finished& ran) {
         catalogues_intact(p);
         EXPECT_EQ(p.Read(kSettingsName), SettingsText());
         EXPECT_NE(ran.out.find("Settings NOT saved: Path/File access error (C:\\TEMP\\" +
                                std::string(kSettingsName) + ")"),
                   std::string::npos)
             << ran.out;
       }},
  });
}

// The output folder is exchanged (renameat2 RENAME_EXCHANGE) for a symlink
// to another folder while the list of category 4 is being written: the
// folder the run opened keeps every list, the other folder gets nothing and
// no temporary file is left anywhere.
TEST(HostilePlaces, AnOutputFolderSwappedDuringTheRunKeepsItsLists) {
  TempDir reference;
  LayDisc(reference, kRecords);
  ASSERT_EQ(RunZambbs(reference.path(), "\r\r\r").ExitCode(), 0);

  TempDir work;
  LayDisc(work, kRecords);
  work.MakeDir("elsewhere");
  const fs::path out = work.path() / kOutDir;
  const fs::path swapped = work.path() / (std::string(kOutDir) + ".held");
  fs::create_symlink(work.path() / "elsewhere", swapped);
  StoppedRun run(work, 4);
  ASSERT_TRUE(run.WaitForStop()) << run.Log();
  ASSERT_EQ(FolderNames(work, kOutDir).size(), 4u) << "three lists and the fourth's temp file";
  ASSERT_EQ(renameat2(AT_FDCWD, out.c_str(), AT_FDCWD, swapped.c_str(), RENAME_EXCHANGE), 0);
  run.Resume();
  Finished ran = run.Wait();

  EXPECT_EQ(ran.ExitCode(), 0) << ran.Describe();
  const std::string held = std::string(kOutDir) + ".held";
  EXPECT_EQ(FolderNames(work, held), AllOutputNames());
  for (const std::string& name : AllOutputNames()) {
    EXPECT_TRUE(work.ReadFile(held + "/" + name) ==
                reference.ReadFile(std::string(kOutDir) + "/" + name))
        << name;
  }
  EXPECT_EQ(FolderNames(work, "elsewhere"), std::vector<std::string>{});
}

// The folder of the catalogues is exchanged for a symlink to another folder
// while the list of category 4 is written; the catalogue of category 6 is
// missing. The run reads every catalogue from the folder it held, makes the
// missing one empty there, and the other folder gets neither a read nor a
// file: its one catalogue, which a read by name would have taken, stays
// unread and alone.
TEST(HostilePlaces, ACatalogueFolderSwappedDuringTheRunKeepsTheRunInIt) {
  const std::string missing = CatalogFile(6);
  TempDir reference;
  LayDisc(reference, kRecords);
  fs::remove(reference.path() / missing);
  ASSERT_EQ(RunZambbs(reference.path(), "\r\r\r").ExitCode(), 0);

  TempDir work;
  LayDisc(work, kRecords);
  fs::remove(work.path() / missing);
  work.WriteFile("elsewhere/" + DirCode(7) + ".CAT", std::string(550, 'E'));
  const fs::path held = work.path() / (std::string(kDiscDir) + ".held");
  fs::create_symlink(work.path() / "elsewhere", held);
  StoppedRun run(work, 4);
  ASSERT_TRUE(run.WaitForStop()) << run.Log();
  const fs::path folder = work.path() / kDiscDir;
  ASSERT_EQ(renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, held.c_str(), RENAME_EXCHANGE), 0);
  run.Resume();
  Finished ran = run.Wait();

  EXPECT_EQ(ran.ExitCode(), 0) << ran.Describe();
  EXPECT_EQ(FolderNames(work, "elsewhere"), std::vector<std::string>{DirCode(7) + ".CAT"});
  const std::string made = std::string(kDiscDir) + ".held/" + DirCode(6) + ".CAT";
  EXPECT_TRUE(work.Exists(made));
  EXPECT_EQ(work.ReadFile(made), "");
  for (const std::string& name : AllOutputNames()) {
    EXPECT_TRUE(work.ReadFile(std::string(kOutDir) + "/" + name) ==
                reference.ReadFile(std::string(kOutDir) + "/" + name))
        << name;
  }
}

// Drive D: is a disc image. A list, the combined list or the settings file
// linked to the image is an access error before anything is written: the
// image is one of the run's inputs and stays byte for byte.
TEST(HostilePlaces, NoFileOfTheRunReplacesTheDiscImage) {
  struct ImageCase {
    const char* name;
    std::string link;  // below the run folder
    int exit_code;
    std::string err;  // "" for any
  };
  const std::string all_files = std::string(kOutDir) + "/ALLFILES.BBS";
  const ImageCase cases[] = {
      {"a list linked to the image", ListFile(2), 1, "access"},
      {"the combined list linked to the image", all_files, 1, "access"},
      {"the settings file linked to the image", kSettingsName, -1, ""},
  };
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir outer;
    sample_disc::DiscPlan plan;
    plan.disc = outer.path() / "disc";
    plan.records_per_category = kRecords;
    ASSERT_EQ(sample_disc::WriteDisc(plan), "");
    const fs::path image = outer.path() / "sample.iso";
    MakeIsoImage(plan.disc, image, ImageNames::kRockRidge);
    const std::string image_bytes = outer.ReadFile("sample.iso");
    outer.MakeDir("run/" + std::string(kOutDir));
    fs::create_symlink(image, outer.path() / "run/drives/D");
    fs::create_symlink(image, outer.path() / "run" / c.link);

    Finished ran = RunZambbs(outer.path() / "run", "\r\r\r");
    EXPECT_FALSE(ran.timed_out) << ran.Describe();
    if (c.exit_code >= 0) {
      EXPECT_EQ(ran.ExitCode(), c.exit_code) << ran.Describe();
    }
    if (!c.err.empty()) {
      const std::string dos =
          c.link == all_files ? std::string("C:\\TEMP\\ALLFILES.BBS") : ListDosPath(2);
      EXPECT_EQ(ran.err.rfind("zambbs: Path/File access error: " + dos + "\n", 0), 0u) << ran.err;
    }
    EXPECT_NE(ran.Signal(), SIGABRT) << ran.Describe();
    EXPECT_TRUE(outer.ReadFile("sample.iso") == image_bytes) << "the image changed";
    EXPECT_TRUE(fs::is_symlink(outer.path() / "run" / c.link));
  }
}

// While the combined list is being written under its temp name, a list still
// to be copied into it is made a link to that temp file: copying it would
// copy the combined list's first part into itself. It is an access error;
// no combined list is put in place and no temp file is left.
TEST(HostilePlaces, AListLinkedToTheCombinedListInProgressIsAnAccessError) {
  TempDir work;
  LayDisc(work, kRecords);
  std::unique_ptr<StoppedRun> run = StoppedRun::AtFirstCall(work, "copy_file_range", "strace.log");
  ASSERT_TRUE(run->WaitForStop()) << run->Log();
  std::string temp;
  for (const std::string& name : FolderNames(work, kOutDir)) {
    if (name.rfind(".ALLFILES.BBS.tmp", 0) == 0) temp = name;
  }
  ASSERT_FALSE(temp.empty()) << "the combined list is written under its temp name";
  const fs::path list = work.path() / ListFile(5);
  fs::remove(list);
  fs::create_symlink(temp, list);
  run->Resume();
  Finished ran = run->Wait();

  EXPECT_EQ(ran.ExitCode(), 1) << ran.Describe();
  EXPECT_EQ(ran.err.rfind("zambbs: Path/File access error: " + ListDosPath(5) + "\n", 0), 0u)
      << ran.err;
  std::vector<std::string> names = FolderNames(work, kOutDir);
  EXPECT_EQ(std::count(names.begin(), names.end(), "ALLFILES.BBS"), 0);
  for (const std::string& name : names) EXPECT_NE(name[0], '.') << name << " left";
}

// A run killed (SIGKILL, which no handler sees) while a list is written
// leaves its temp file; the next run removes it before it writes there, and
// nothing else: not a name of another pattern, nor a folder or a link of
// the same pattern.
TEST(HostilePlaces, TheTempFilesOfAKilledRunAreRemovedByTheNext) {
  TempDir work;
  LayDisc(work, kRecords);
  const std::vector<std::string> others = {".Other.BBS.tmpABC", "Business.BBS.tmpABCDEF",
                                           ".Folder.BBS.tmpABCDEF", ".Link.BBS.tmpABCDEF",
                                           ".Other.BBS.tmpAB-DEF"};
  work.WriteFile(std::string(kOutDir) + "/" + others[0], "other");
  work.WriteFile(std::string(kOutDir) + "/" + others[1], "other");
  work.MakeDir(std::string(kOutDir) + "/" + others[2]);
  fs::create_symlink("nowhere", work.path() / kOutDir / others[3]);
  work.WriteFile(std::string(kOutDir) + "/" + others[4], "other");
  {
    StoppedRun run(work, 4);
    ASSERT_TRUE(run.WaitForStop()) << run.Log();
    run.Signal(SIGKILL);
    EXPECT_EQ(run.Wait().Signal(), SIGKILL);
  }
  const std::string left_prefix = "." + DirCode(4) + ".BBS.tmp";
  auto left = [&] {
    std::vector<std::string> found;
    for (const std::string& name : FolderNames(work, kOutDir)) {
      if (name.rfind(left_prefix, 0) == 0) found.push_back(name);
    }
    return found;
  };
  ASSERT_EQ(left().size(), 1u) << "the killed run left its temp file";

  Finished ran = RunZambbs(work.path(), "\r\r\r");
  EXPECT_EQ(ran.ExitCode(), 0) << ran.Describe();
  EXPECT_EQ(left(), std::vector<std::string>{});
  std::vector<std::string> expected = AllOutputNames();
  expected.insert(expected.end(), others.begin(), others.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderNames(work, kOutDir), expected);
}

// Names that look like a temp file of the program but are not one of its
// own: only a regular file of the exact pattern, of the program's user (or
// of the owner of the file it would replace, to whom a run as root gives
// its temp files), in a folder the run writes to, is removed.
TEST(HostilePlaces, OnlyTheProgramsOwnLeftoversAreRemoved) {
  const bool root = geteuid() == 0;
  constexpr uid_t kOther = 65534;
  struct Leftover {
    std::string relative;
    char kind;  // 'f' a file, 'd' a folder, 'l' a symlink to a file
    bool other_owner;
    bool removed;
  };
  const std::string out = std::string(kOutDir) + "/";
  const std::vector<Leftover> leftovers = {
      {out + ".X.BBS.tmpABCDEF", 'f', false, true},
      {out + ".x.bbs.tmpabc123", 'f', false, true},
      {out + ".X.BBS.tmp12345", 'f', false, false},
      {out + ".X.BBS.tmp1234567", 'f', false, false},
      {out + ".X.BBS.TMPABCDEF", 'f', false, false},
      {out + ".X.BBS.tmpABC-EF", 'f', false, false},
      {out + ".tmpABCDEF", 'f', false, false},
      {out + ".Folder.tmpABCDEF", 'd', false, false},
      {out + ".Link.tmpABCDEF", 'l', false, false},
      // Another user's file: kept, unless the file it would replace is
      // that user's too (a list of theirs a run as root replaced).
      {out + ".Other.tmpABCDEF", 'f', true, false},
      {out + DirCode(5) + ".BBS", 'f', true, false},
      {out + "." + DirCode(5) + ".BBS.tmpABCDEF", 'f', true, true},
      // Folders the run only reads or passes through.
      {std::string(kDiscDir) + "/.X.CAT.tmpABCDEF", 'f', false, false},
      {"drives/.X.tmpABCDEF", 'f', false, false},
  };
  Place p;
  for (const Leftover& left : leftovers) {
    if (left.other_owner && !root) continue;
    if (left.kind == 'd') {
      fs::create_directory(p.at(left.relative));
    } else if (left.kind == 'l') {
      fs::create_symlink(p.at(CatalogFile(1)), p.at(left.relative));
    } else {
      p.Write(left.relative, "left");
    }
    if (left.other_owner) {
      ASSERT_EQ(lchown(p.at(left.relative).c_str(), kOther, kOther), 0);
    }
  }
  Finished ran = RunZambbs(p.run(), "\r\r\r");
  EXPECT_EQ(ran.ExitCode(), 0) << ran.Describe();
  for (const Leftover& left : leftovers) {
    if (left.other_owner && !root) continue;
    // The list of another user is replaced, not removed.
    const bool is_list = left.relative.find(".tmp") == std::string::npos;
    EXPECT_EQ(p.Exists(left.relative), !left.removed || is_list) << left.relative;
  }
}

}  // namespace
}  // namespace zambbs::testing
