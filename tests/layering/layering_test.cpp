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

TEST(Layering, EveryIncludeOfTheTreeKeepsToTheLayers) {
  const TreeCheck check = CheckTree(ZAMBBS_SOURCE_DIR);
  // A wrong root would find no file and so no fault.
  EXPECT_GT(check.files, 50) << ZAMBBS_SOURCE_DIR;
  for (const std::string& fault : check.faults) ADD_FAILURE() << fault;
}

struct Case {
  const char* path;
  const char* text;
  std::vector<std::string> faults;
};

TEST(Layering, EachKindOfFaultIsNamedWithItsFileAndLine) {
  const std::map<std::string, std::string> internal = {{"console/trim_blocks.h", "console"}};
  const Case cases[] = {
      {"listing/catalog.cpp",
       "#include \"listing/catalog.h\"\n\n#include \"host/host.h\"\n",
       {"listing/catalog.cpp:3: listing may not include \"host/host.h\"; it may include "
        "console, listing"}},
      {"console/screen.h",
       "  #  include \"listing/catalog.h\"  // upward\n",
       {"console/screen.h:1: console may not include \"listing/catalog.h\"; it may include "
        "console"}},
      {"screens/a.cpp",
       "#include \"run/run_flow.h\"\n#include \"tests/fakes/temp_dir.h\"\n",
       {"screens/a.cpp:1: screens may not include \"run/run_flow.h\"; it may include console, "
        "listing, screens",
        "screens/a.cpp:2: screens may not include \"tests/fakes/temp_dir.h\"; it may include "
        "console, listing, screens"}},
      {"host/a.cpp",
       "#include \"listing/catalog.h\"\n",
       {"host/a.cpp:1: host may not include \"listing/catalog.h\"; it may include console, "
        "host"}},
      {"run/run_flow.cpp",
       "#include \"host/host.h\"\n",
       {"run/run_flow.cpp:1: run may not include \"host/host.h\"; it may include console, "
        "listing, run, screens"}},
      {"listing/a.cpp",
       "#include <string>\n#include <unistd.h>\n#include <emmintrin.h>\n",
       {"listing/a.cpp:2: listing may not include the system header <unistd.h>; only host/ "
        "reaches the operating system"}},
      {"listing/a.cpp",
       "#include \"console/trim_blocks.h\"\n",
       {"listing/a.cpp:1: \"console/trim_blocks.h\" is internal to console/"}},
      // What the layers allow.
      {"run/main.cpp", "#include \"host/host.h\"\n#include \"run/run_flow.h\"\n", {}},
      {"host/a.cpp", "#include <unistd.h>\n#include \"console/result.h\"\n", {}},
      {"console/text_rules.cpp", "#include \"console/trim_blocks.h\"\n", {}},
      {"listing/a.cpp", "// #include \"host/host.h\" in a comment\n", {}},
      {"tools/a.cpp", "#include \"host/host.h\"\n", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IncludeFaults(c.path, c.text, internal), c.faults) << c.path << "\n" << c.text;
  }
}

TEST(Layering, InternalHeadersAreMarkedInTheirFirstLines) {
  EXPECT_EQ(InternalFolder("#pragma once\n// Internal to console/: the trim.\n"), "console");
  EXPECT_EQ(InternalFolder("#pragma once\n// Used everywhere.\n"), "");
  EXPECT_EQ(InternalFolder("#pragma once\n\n\n\n// Internal to host/: too far down.\n"), "");
}

}  // namespace
}  // namespace zambbs::testing
