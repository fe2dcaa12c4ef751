// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a run has written, counted as each file is complete, for the summary
// line that ends a run whose output goes to a log.

#include <string>
#include <vector>

namespace zambbs {

struct RunTally {
  // Category lists written whole, and the entries in them.
  int lists = 0;
  int entries = 0;
  // The ALLFILES files written whole, by name (ALLFILES.BBS, ALLFILES.LST).
  std::vector<std::string> allfiles;
  // The output folder of the run's settings, as a DOS path; empty when the
  // run ended before its settings were read.
  std::string out_dir;
};

}  // namespace zambbs
