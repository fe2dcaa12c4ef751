// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's exit statuses, and how a step before the run went.

#include <string>
#include <utility>

namespace zambbs::host {

enum ExitStatus : int {
  // A normal run, --help and --version.
  kExitSuccess = 0,
  // A fatal fault, the final screen or report lost, another run in the
  // folder, or memory that could not be had.
  kExitFailure = 1,
  // A wrong option or argument, or a TERM that cannot show the screen.
  kExitUsage = 2,
};

// A step before the run: done, or refused with the one-line complaint (its
// outside text shown by the rule of messages, without "zambbs: ") and the
// status the program ends with.
class [[nodiscard]] StartStep {
 public:
  static StartStep Done() { return StartStep(); }
  static StartStep Refused(ExitStatus status, std::string complaint) {
    StartStep step;
    step.status_ = status;
    step.complaint_ = std::move(complaint);
    return step;
  }

  bool ok() const { return status_ == kExitSuccess; }
  ExitStatus exit_status() const { return status_; }
  const std::string& complaint() const { return complaint_; }

 private:
  ExitStatus status_ = kExitSuccess;
  std::string complaint_;
};

}  // namespace zambbs::host
