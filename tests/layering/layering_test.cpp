// SPDX-License-Identifier: GPL-3.0-or-later
// The folders keep to their layers: every include line of the source tree is
// checked, and the check itself is shown to catch each kind of fault with
// the file and line that hold it.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/layering/include_rules.h"

#ifndef ZAMBBS_SOURCE_DIR
#error "ZAMBBS_SOURCE_DIR must name the source tree"
#endif

namespace zambbs::testing {
namespace {

// Checks the real source tree against the layering rules, then tries the rule functions on small
// made-up texts. The first test walks the tree below ZAMBBS_SOURCE_DIR, which the build has to
// define; the others hand their texts straight to IncludeFaults, HandClosedFaults or
// InternalFolder, so the files they name need not exist. Faults are compared as whole strings, so
// a change to a message's wording or to a folder's list of allowed includes has to be made here
// too. The tests share no state and can run in any order.
TEST(Layering, EveryIncludeOfTheTreeKeepsToTheLayers) {
  const TreeCheck check = CheckTree(ZAMBBS_SOURCE_DIR);
  // A wrong root would find no file and so no fault.
  EXPECT_GT(check.files, 50) << ZAMBBS_SOURCE_DIR;
  // ADD_FAILURE does not end the test, so one run reports every fault of the tree and not just the
  // first.
  for (const std::string& fault : check.faults) ADD_FAILURE() << fault;
}

// One text given to IncludeFaults as if it stood at path. The folder in path picks the rules, so
// the same include line can be a fault in one case and allowed in another.
struct Case {
  const char* path;
  const char* text;
  // Compared in full and in order; an empty list means that the layers allow the whole text.
  std::vector<std::string> faults;
};

TEST(Layering, EachKindOfFaultIsNamedWithItsFileAndLine) {
  // IncludeFaults sees one file at a time and cannot look for marks in other headers, so the test
  // supplies them. A key is the path as an include line writes it; a value is the folder without a
  // closing slash, the form InternalFolder returns.
  const std::map<std::string, std::string> internal = {{"console/trim_blocks.h", "console"},
                                                       {"host/files/ring.h", "host/files"}};
  const Case cases[] = {
      {"listing/catalog.cpp",
       "#include \"listing/catalog.h\"\n\n#include \"host/host.h\"\n",
       {"listing/catalog.cpp:3: listing may not include \"host/host.h\"; it may include "
        "base, console, listing"}},
      {"console/screen.h",
       "  #  include \"listing/catalog.h\"  // upward\n",
       {"console/screen.h:1: console may not include \"listing/catalog.h\"; it may include "
        "base, console"}},
      {"screens/a.cpp",
       "#include \"run/run_flow.h\"\n#include \"tests/fakes/temp_dir.h\"\n",
       {"screens/a.cpp:1: screens may not include \"run/run_flow.h\"; it may include base, "
        "console, listing, screens",
        "screens/a.cpp:2: screens may not include \"tests/fakes/temp_dir.h\"; it may include "
        "base, console, listing, screens"}},
      {"host/a.cpp",
       "#include \"listing/catalog.h\"\n",
       {"host/a.cpp:1: host may not include \"listing/catalog.h\"; it may include base, "
        "console, host, host/disc, host/files, host/signals, host/terminal"}},
      {"run/run_flow.cpp",
       "#include \"host/host.h\"\n",
       {"run/run_flow.cpp:1: run may not include \"host/host.h\"; it may include base, "
        "console, listing, run, screens"}},
      {"base/result.h",
       "#include <string>\n#include \"console/screen.h\"\n#include <fcntl.h>\n",
       {"base/result.h:2: base may not include \"console/screen.h\"; it may include base",
        "base/result.h:3: base may not include the system header <fcntl.h>; only host/ "
        "reaches the operating system"}},
      // The rooms of host/.
      {"host/files/posix_output_file.cpp",
       "#include \"host/files/dos_path.h\"\n#include \"host/terminal/cp437.h\"\n"
       "#include \"host/disc/cd_drive.h\"\n#include \"host/posix_file_system.h\"\n",
       {"host/files/posix_output_file.cpp:2: host/files may not include "
        "\"host/terminal/cp437.h\"; it may include base, host/files, host/signals",
        "host/files/posix_output_file.cpp:3: host/files may not include "
        "\"host/disc/cd_drive.h\"; it may include base, host/files, host/signals",
        "host/files/posix_output_file.cpp:4: host/files may not include "
        "\"host/posix_file_system.h\"; it may include base, host/files, host/signals"}},
      {"host/signals/temp_files.cpp",
       "#include \"host/files/dos_path.h\"\n#include \"console/screen.h\"\n",
       {"host/signals/temp_files.cpp:1: host/signals may not include \"host/files/dos_path.h\"; "
        "it may include base, host/signals",
        "host/signals/temp_files.cpp:2: host/signals may not include \"console/screen.h\"; "
        "it may include base, host/signals"}},
      {"host/terminal/cp437.cpp",
       "#include \"host/files/dos_path.h\"\n#include <cdio/cdio.h>\n",
       {"host/terminal/cp437.cpp:1: host/terminal may not include \"host/files/dos_path.h\"; "
        "it may include base, console, host/signals, host/terminal",
        "host/terminal/cp437.cpp:2: host/terminal may not include <cdio/cdio.h>; only host/disc/ "
        "does"}},
      {"host/disc/cd_drive.cpp",
       "#include \"host/terminal/cp437.h\"\n#include <ncursesw/curses.h>\n#include <term.h>\n",
       {"host/disc/cd_drive.cpp:1: host/disc may not include \"host/terminal/cp437.h\"; it may "
        "include base, host/disc, host/files, host/signals",
        "host/disc/cd_drive.cpp:2: host/disc may not include <ncursesw/curses.h>; only "
        "host/terminal/ does",
        "host/disc/cd_drive.cpp:3: host/disc may not include <term.h>; only host/terminal/ does"}},
      {"host/host.cpp",
       "#include <cdio/iso9660.h>\n#include <curses.h>\n",
       {"host/host.cpp:1: host may not include <cdio/iso9660.h>; only host/disc/ does",
        "host/host.cpp:2: host may not include <curses.h>; only host/terminal/ does"}},
      {"host/disc/a.cpp",
       "#include \"host/files/dos_path.h\"\n#include \"host/files/ring.h\"\n",
       {"host/disc/a.cpp:2: \"host/files/ring.h\" is internal to host/files/"}},
      {"host/files/a.cpp", "#include \"host/files/ring.h\"\n", {}},
      {"listing/a.cpp",
       "#include <string>\n#include <unistd.h>\n#include <emmintrin.h>\n",
       {"listing/a.cpp:2: listing may not include the system header <unistd.h>; only host/ "
        "reaches the operating system"}},
      {"listing/a.cpp",
       "#include \"console/trim_blocks.h\"\n",
       {"listing/a.cpp:1: \"console/trim_blocks.h\" is internal to console/"}},
      // What the layers allow.
      {"run/main.cpp", "#include \"host/host.h\"\n#include \"run/run_flow.h\"\n", {}},
      {"host/a.cpp", "#include <unistd.h>\n#include \"base/result.h\"\n", {}},
      {"console/screen.h", "#include \"base/result.h\"\n", {}},
      {"host/host.cpp",
       "#include \"host/terminal/curses_terminal.h\"\n#include \"host/disc/cd_drive.h\"\n"
       "#include \"host/files/dos_path.h\"\n#include \"host/signals/signal_handlers.h\"\n",
       {}},
      {"host/disc/cd_library.cpp",
       "#include <cdio/cdio.h>\n#include \"host/files/dos_path.h\"\n#include <sys/stat.h>\n",
       {}},
      {"host/terminal/terminal_reset.cpp",
       "#include <ncursesw/curses.h>\n#include <ncursesw/term.h>\n#include \"host/signals/"
       "signal_handlers.h\"\n#include \"console/screen.h\"\n",
       {}},
      {"console/text_rules.cpp", "#include \"console/trim_blocks.h\"\n", {}},
      // The rule of outside text and the code page are the console's: the
      // terminal room, the wiring and the run use them; the rooms below
      // the terminal's have messages composed for them instead.
      {"host/terminal/key_text.cpp",
       "#include \"console/utf8.h\"\n#include \"console/cp437.h\"\n"
       "#include \"console/outside_text.h\"\n",
       {}},
      {"host/fault_report.cpp", "#include \"console/outside_text.h\"\n", {}},
      {"run/command_line.cpp", "#include \"console/outside_text.h\"\n", {}},
      {"host/files/dos_path.cpp",
       "#include \"console/outside_text.h\"\n",
       {"host/files/dos_path.cpp:1: host/files may not include \"console/outside_text.h\"; it "
        "may include base, host/files, host/signals"}},
      {"listing/a.cpp", "// #include \"host/host.h\" in a comment\n", {}},
      {"tools/a.cpp", "#include \"host/host.h\"\n", {}},
  };
  for (const Case& c : cases) {
    // Some cases share a path, such as listing/a.cpp, so the text is printed as well to tell which
    // one failed.
    EXPECT_EQ(IncludeFaults(c.path, c.text, internal), c.faults) << c.path << "\n" << c.text;
  }
}

// The match has to be on the whole function name and its letter case, since many harmless calls
// look much like the three that are reported.
TEST(Layering, DescriptorsMappingsAndStreamsAreClosedOnlyByTheirOwners) {
  // The shared tail of the messages for close and munmap; the bare function name goes in front of
  // it, without any :: or std:: from the source.
  const std::string by_fd =
      " by hand; a UniqueFd or UniqueMapping (host/files/unique_fd.h) owns it";
  const std::string by_file = " by hand; a UniqueFile (host/terminal/unique_file.h) owns it";
  EXPECT_EQ(HandClosedFaults("host/disc/a.cpp",
                             "  if (fd >= 0) close(fd);\n"
                             "  ::close(fd);\n"
                             "munmap(window, size);\n"
                             "  out.close();  // a stream's\n"
                             "  close_range(4, ~0u, 0);\n"
                             "  fd_.Close();\n"
                             "  // close(fd) in a comment\n"
                             "  Sys().Close(fd);\n"
                             "  if (owned != nullptr) std::fclose(owned);\n"
                             "  fclose(tty);\n"
                             "  ::fclose(tty);\n"
                             "  // std::fclose(tty) in a comment\n"
                             "  pclose(pipe);\n"),
            (std::vector<std::string>{
                "host/disc/a.cpp:1: close" + by_fd,
                "host/disc/a.cpp:2: close" + by_fd,
                "host/disc/a.cpp:3: munmap" + by_fd,
                "host/disc/a.cpp:9: fclose" + by_file,
                "host/disc/a.cpp:10: fclose" + by_file,
                "host/disc/a.cpp:11: fclose" + by_file,
            }));
  // The owners have to make these calls themselves, so the same text that is a fault elsewhere
  // gives none under these three paths.
  EXPECT_TRUE(HandClosedFaults("host/files/unique_fd.cpp", "munmap(address_, size_);\n").empty());
  EXPECT_TRUE(HandClosedFaults("host/files/system_calls.cpp", "return close(fd);\n").empty());
  EXPECT_TRUE(HandClosedFaults("host/terminal/unique_file.h", "{ std::fclose(file); }\n").empty());
}

TEST(Layering, InternalHeadersAreMarkedInTheirFirstLines) {
  EXPECT_EQ(InternalFolder("#pragma once\n// Internal to console/: the trim.\n"), "console");
  // The name of a room keeps its inner slash and loses only the closing one.
  EXPECT_EQ(InternalFolder("#pragma once\n// Internal to host/files/: the ring.\n"), "host/files");
  EXPECT_EQ(InternalFolder("#pragma once\n// Used everywhere.\n"), "");
  EXPECT_EQ(InternalFolder("#pragma once\n\n\n\n// Internal to host/: too far down.\n"), "");
}

}  // namespace
}  // namespace zambbs::testing
