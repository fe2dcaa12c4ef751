// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fatal report on stderr, written after the terminal is given back.

#include <optional>
#include <string>

#include "base/result.h"
#include "base/run_tally.h"
#include "host/posix_file_system.h"

namespace zambbs::host {

// The report's lines, each ended by "\n": "zambbs: MESSAGE", then ": PATH"
// when the fault names a path and " on HOST_FILE" for a fault on a disc
// (with "zambbs: HOST_FILE is not a CD image or drive" when it is none);
// for a fault on a path that is not on a disc, a second line with what that
// path is on the host and what would make a place that is missing. Outside
// text by the rule of messages (console/outside_text.h). When the second
// line would take more memory than there is, it is "zambbs: Out of memory".
std::string FaultReportText(const Fault& fatal, const PosixFileSystem& files,
                            const RunTally& tally);

// The report of fatal, if any, on stderr, and "zambbs: Out of memory" after
// it when short_of_memory says that something of the run's end could not be
// made for lack of memory (but for a fault that says so already). False
// when the report could not be written, or memory was short.
bool ReportFault(const std::optional<Fault>& fatal, const PosixFileSystem& files,
                 const RunTally& tally, bool short_of_memory = false);

// "zambbs: Out of memory" on stderr, without taking memory for it; the
// program then ends with kExitFailure, which this gives.
int ReportOutOfMemory();

}  // namespace zambbs::host
