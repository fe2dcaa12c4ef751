// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Internal to host/: what the program leaves on its standard output and
// error when it ends: the final screen, the summary line of a log, and lines
// on stderr.

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/run_tally.h"
#include "host/posix_file_system.h"

namespace zambbs::host {

// Whether all of text was written to fd; errno tells why not. Takes no
// memory, so that it can say that there is none.
bool WriteAll(int fd, std::string_view text);

// The final screen onto stdout. A reader that has gone away (a closed pipe)
// wanted no more of it; any other failure, such as a full disk under a
// redirection, is said on stderr, since the screen was meant to be kept.
// The run's own result stands either way: its lists are made or not.
// False when the text was lost.
bool WriteScreenToStdout(const std::string& text);

// The summary line for a log (stdout no terminal). The output folder is looked up on the host; when
// that takes more memory than there is, the line says so in its place and short_of_memory is set.
std::string LogSummary(const PosixFileSystem& files, const RunTally& tally, bool stopped,
                       bool& short_of_memory);

// The end of a run: the final screen on stdout, then the fault with its
// hints on stderr, then the summary line for a log, so that a log of both
// streams ends with its dated line. Quiet with stdout no terminal, only the
// fault. False when any of it could not be written; a stdout that lost the
// screen is not tried again for the summary. A terminal on stdout gets no
// summary line.
bool WriteRunEnd(const std::string& screen, const std::optional<Fault>& fatal,
                 const PosixFileSystem& files, const RunTally& tally, bool quiet,
                 bool stdout_is_terminal);

}  // namespace zambbs::host
