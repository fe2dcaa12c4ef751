// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/final_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <new>
#include <optional>
#include <system_error>

#include "host/fault_report.h"
#include "host/files/errno_faults.h"
#include "host/signals/eintr.h"
#include "host/summary_line.h"

namespace zambbs::host {

bool WriteAll(int fd, std::string_view text) {
  size_t done = 0;
  // A write may take only part of the text, so each pass goes on from done: of 10 bytes with 4
  // taken, the next write offers the 6 from offset 4. An empty text succeeds without a write.
  while (done < text.size()) {
    const ssize_t written =
        RetryOnEintr([&] { return write(fd, text.data() + done, text.size() - done); });
    // A write that returns 0 sets no errno; without this the caller would read a stale one, and a
    // stale EPIPE would pass for success in WriteScreenToStdout.
    if (written == 0) errno = EIO;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

bool WriteScreenToStdout(const std::string& text) {
  // WriteAll goes round the stdio buffer, so text still held there must go out first or it would
  // land after the screen.
  std::fflush(stdout);
  if (WriteAll(STDOUT_FILENO, text) || errno == EPIPE) return true;
  // The fault is built from errno before the next WriteAll can change it.
  Fault lost = FaultFromErrno(errno, "");
  WriteAll(STDERR_FILENO, "zambbs: " + lost.message() + " writing the final screen to stdout\n");
  return false;
}

std::string LogSummary(const PosixFileSystem& files, const RunTally& tally, bool stopped,
                       bool& short_of_memory) {
  // Not looked up: the host folder is unknown.
  std::optional<std::string> host_out_dir = std::string();
  if (!tally.out_dir.empty()) {
    try {
      if (std::optional<std::filesystem::path> folder = files.FolderOnHost(tally.out_dir)) {
        host_out_dir = folder->native();
      }
    } catch (const std::bad_alloc&) {
      // Nothing at all, as opposed to the empty string, tells SummaryLine that the lookup ran out
      // of memory.
      host_out_dir.reset();
      short_of_memory = true;
    }
  }
  return SummaryLine(tally, stopped, std::time(nullptr), host_out_dir);
}

bool WriteRunEnd(const std::string& screen, const std::optional<Fault>& fatal,
                 const PosixFileSystem& files, const RunTally& tally, bool quiet,
                 bool stdout_is_terminal) {
  const bool shown = !quiet || stdout_is_terminal;
  // The summary is made first: the report says when it could not look the
  // output folder up for lack of memory.
  bool short_of_memory = false;
  const std::string summary = shown && !stdout_is_terminal
                                  ? LogSummary(files, tally, fatal.has_value(), short_of_memory)
                                  : "";
  // Nothing goes between the screen and the summary: one write.
  if (!fatal && !short_of_memory) return !shown || WriteScreenToStdout(screen + summary);
  bool written = !shown || WriteScreenToStdout(screen);
  // Called without a fatal fault too, when only memory ran short, and also after the screen was
  // lost, since stderr may still work.
  const bool reported = ReportFault(fatal, files, tally, short_of_memory);
  if (shown && written && !summary.empty()) written = WriteScreenToStdout(summary);
  return reported && written;
}

}  // namespace zambbs::host
