// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one line that ends the log of a run whose standard output is no
// terminal: when the run ended, what it wrote and where, for instance
//   2027-01-02 03:30:07 +0100 zambbs: 39 lists, ALLFILES.BBS and ALLFILES.LST
//   written, 1234 entries, in C:\TEMP (/home/sysop/bbslists/drives/C/TEMP)
// (on one line).

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "base/run_tally.h"

namespace zambbs::host {

// when: the local time the line gives. host_out_dir: the host folder that
// the tally's output folder maps to, empty when it maps to none, nothing when
// it could not be looked up (there was not the memory for it). stopped: the
// run ended on a fatal error, after what the tally counts. The output folder
// and its host folder are outside text, shown by the rule of messages
// (console/outside_text.h).
std::string SummaryLine(const RunTally& tally, bool stopped, std::time_t when,
                        std::optional<std::string_view> host_out_dir);

}  // namespace zambbs::host
