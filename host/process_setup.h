// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The process before the run: its signals, its locale, and the folder it
// runs in.

#include <filesystem>

#include "host/exit_status.h"
#include "host/host.h"

namespace zambbs::host {

// A write into a pipe whose reader has gone fails with EPIPE instead of
// ending the program: called before the first byte is written, the help
// and the complaints of the option handling included.
void IgnoreBrokenPipes();

// Makes the drive paths whole, checks that each exists and moves into the
// folder to run in, before anything else is read or written. Refused with
// kExitUsage on a path that will not do (the folder is not changed then).
StartStep EnterRunFolder(HostOptions& options);

// When the run would take over the terminal on stdin (no --batch, stdin a
// terminal): refused with kExitUsage when TERM cannot show the screen
// (unset, unknown to terminfo, or without cursor addressing, as "dumb"),
// before any key is read.
StartStep TerminalProblem(const HostOptions& options);

// What the run needs of the process once it is to run (the standard
// descriptors are taken before, by OpenClosedStandardDescriptors): the
// user's locale, a file size limit and a closed pipe reported as failed
// writes, and the handlers that remove the temporary files in progress on
// a signal.
void SetUpProcess();

// Whether standard input is a terminal, asked of the system once: the
// answer decides both the check of TERM and which host runs.
bool StdinIsTerminal();

// The current directory, or "." when it cannot be named.
std::filesystem::path CurrentDirectory();

}  // namespace zambbs::host
