// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/fault_report.h"

#include <unistd.h>

#include <new>
#include <string_view>

#include "console/outside_text.h"
#include "host/exit_status.h"
#include "host/final_output.h"
#include "host/place_description.h"

namespace zambbs::host {

namespace {

// The first line: the message, the path and the host file of a disc; for a
// host file that is no disc at all, a line that says so.
std::string FaultLine(const Fault& fatal) {
  std::string line = "zambbs: " + fatal.message();
  if (!fatal.path.empty()) line += ": " + DosTextForMessage(fatal.path);
  if (!fatal.host_file.empty()) line += " on " + HostTextForMessage(fatal.host_file);
  line.push_back('\n');
  if (fatal.detail == FaultDetail::kNotADisc) {
    line += "zambbs: " + HostTextForMessage(fatal.host_file) + " is not a CD image or drive\n";
  }
  return line;
}

// What the fault's path is on the host, as a line; empty when it is a fault
// on a disc (which names its image or drive already) or on no path.
std::string HintLine(const Fault& fatal, const PosixFileSystem& files, const RunTally& tally) {
  if (fatal.path.empty() || !fatal.host_file.empty()) return "";
  const bool not_found =
      fatal.kind == FaultKind::kPathNotFound || fatal.kind == FaultKind::kFileNotFound;
  try {
    std::string where = DescribeOnHost(files, fatal.path, tally.out_dir, not_found);
    if (where.empty()) return "";
    return "zambbs: " + where + "\n";
  } catch (const std::bad_alloc&) {
    return std::string("zambbs: ") + fault_text::kOutOfMemory + "\n";
  }
}

}  // namespace

std::string FaultReportText(const Fault& fatal, const PosixFileSystem& files,
                            const RunTally& tally) {
  return FaultLine(fatal) + HintLine(fatal, files, tally);
}

bool ReportFault(const std::optional<Fault>& fatal, const PosixFileSystem& files,
                 const RunTally& tally, bool short_of_memory) {
  bool written = true;
  if (fatal) {
    try {
      written = WriteAll(STDERR_FILENO, FaultReportText(*fatal, files, tally));
    } catch (const std::bad_alloc&) {
      // Not even the line could be made: its message alone, from the texts
      // the program holds.
      written = WriteAll(STDERR_FILENO, "zambbs: ") &&
                WriteAll(STDERR_FILENO, FaultText(fatal->kind)) && WriteAll(STDERR_FILENO, "\n");
    }
  }
  if (!short_of_memory) return written;
  if (!fatal || fatal->kind != FaultKind::kOutOfMemory) ReportOutOfMemory();
  return false;
}

int ReportOutOfMemory() {
  WriteAll(STDERR_FILENO, "zambbs: ");
  WriteAll(STDERR_FILENO, fault_text::kOutOfMemory);
  WriteAll(STDERR_FILENO, "\n");
  return kExitFailure;
}

}  // namespace zambbs::host
