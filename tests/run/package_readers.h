// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Stand-ins for the list importers of the BBS packages that the shipped
// layout files are made for: each reads a list by the rules its package is
// known to follow, and says what it would lose or reject.

#include <string>
#include <vector>

namespace zambbs::testing {

// How a package's importer reads a list.
enum class Rules {
  // Synchronet (addfiles, description offset 33), WWIV ("PCB/RBBS" upload),
  // Maximus (DateList areas): the description from column 34; a continuation
  // line is blanks, "|" and text; a continuation line without the bar is
  // taken for a file of its own and its text is lost; blank lines separate.
  kBarContinuation,
  // ENiGMA: size, at least two blanks, date; the description from column
  // 34; a continuation line begins with 34 blanks, its text from column 35;
  // any other line that begins with a blank is lost.
  kEnigma,
  // mfreq: the description from column 34 on every line; a line of blanks
  // ends the entry, so text after it is lost; continuation text that does not
  // start at column 34 is rejected.
  kMfreq,
  // Mystic: everything after the file name is description; a line that
  // begins with a blank continues it; description lines are cut at 50
  // characters.
  kMystic,
};

// One file as the importer takes it, with what went wrong on its lines.
struct ReadEntry {
  std::string name;
  std::string description;
  int cont_lines = 0;
  std::vector<std::string> faults;
};

struct ReadList {
  std::vector<ReadEntry> entries;
  std::vector<std::string> faults;  // lines before the first entry
  void Fault(const std::string& fault) {
    (entries.empty() ? faults : entries.back().faults).push_back(fault);
  }
};

// The list's bytes as the package's importer takes them.
ReadList ReadAsPackage(Rules rules, const std::string& bytes);

}  // namespace zambbs::testing
