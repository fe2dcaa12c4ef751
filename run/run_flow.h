// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's run from start-up to EndRun.

#include "base/file_system.h"
#include "base/result.h"
#include "base/run_tally.h"
#include "console/console.h"

namespace zambbs {

// How a normal run ended; its exit status is 0.
struct RunOutcome {
  // Set when the settings could be saved nowhere; the farewell screen says so.
  bool save_failed = false;
};

// Runs the whole program. A fatal fault comes back as the fault: nothing
// after it has happened and the settings were not saved. The caller reports
// it; memory that cannot be had is the fault kOutOfMemory. The keyboard's
// kQuitWithoutSaving is no fault: the run ends there with status 0, nothing
// saved and the screen cleared. What was written, up to a fault too, is
// counted in tally when one is given.
Result<RunOutcome> RunProgram(Console& console, FileSystem& files, RunTally* tally = nullptr);

}  // namespace zambbs

namespace zambbs {

// The fatal error report on the screen: the user's colours back, then from
// row 1 an empty line, "zambbs stopped: <message>" and, when the fault names
// one, "Path: <path>", followed by " on <host_file>" for a fault on a disc
// (host_file: the image or drive as the screen shows it). Of a long path the
// start alone is shown (console/outside_text.h).
void ShowFatalReport(Console& console, const Fault& fault, std::string_view host_file = {});

}  // namespace zambbs
