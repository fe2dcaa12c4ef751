// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/summary_line.h"

#include "console/outside_text.h"

namespace zambbs::host {
namespace {

// Only exactly 1 takes the singular, so a count of 0 reads "0 entries".
std::string Counted(int count, std::string_view one, std::string_view many) {
  std::string text = std::to_string(count);
  text += ' ';
  text += count == 1 ? one : many;
  return text;
}

// "39 lists", "39 lists and ALLFILES.LST", "39 lists, ALLFILES.BBS and
// ALLFILES.LST".
std::string WhatWasWritten(const RunTally& tally) {
  // "no lists" needs both to be missing: with no lists but one ALLFILES name the text is "0 lists
  // and ALLFILES.LST".
  std::string text = tally.lists == 0 && tally.allfiles.empty()
                         ? std::string("no lists")
                         : Counted(tally.lists, "list", "lists");
  // The names of ALLFILES.<ext> hold the extension the settings give.
  for (size_t i = 0; i < tally.allfiles.size(); ++i) {
    // The last name is joined with "and", the earlier ones with commas, so a single name gets
    // "and" straight after the count.
    text += i + 1 == tally.allfiles.size() ? " and " : ", ";
    text += DosTextForMessage(tally.allfiles[i]);
  }
  return text;
}

}  // namespace

std::string SummaryLine(const RunTally& tally, bool stopped, std::time_t when,
                        std::optional<std::string_view> host_out_dir) {
  std::tm local{};
  char stamp[40] = "";
  // If the time cannot be converted, the stamp stays empty and the line starts at " zambbs: ".
  if (localtime_r(&when, &local) != nullptr) {
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S %z", &local);
  }
  std::string line = stamp;
  line += " zambbs: ";
  line += WhatWasWritten(tally);
  line += " written";
  if (stopped) line += " before a fatal error";
  line += ", ";
  line += Counted(tally.entries, "entry", "entries");
  // An empty out_dir drops the whole clause, whatever host_out_dir holds.
  if (!tally.out_dir.empty()) {
    line += ", in ";
    line += DosTextForMessage(tally.out_dir);
    line += " (";
    // Three cases: no value means the lookup was not done, an empty one that no folder was found,
    // otherwise it is the host's path. The missing value has to be tested first, as the later
    // branches dereference it.
    if (!host_out_dir) {
      line += "not looked up: out of memory";
    } else if (host_out_dir->empty()) {
      line += "no such folder";
    } else {
      line += HostTextForMessage(*host_out_dir);
    }
    line += ')';
  }
  line += '\n';
  return line;
}

}  // namespace zambbs::host
