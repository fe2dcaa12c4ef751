// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Faults travel upward as values. A Fault names the system's message text
// ("Path not found", "Disk full", "Overflow", ...) and the path involved, if any.

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace zambbs {

// The system's fault messages, word for word.
namespace fault_text {
inline constexpr const char* kPathNotFound = "Path not found";
inline constexpr const char* kFileNotFound = "File not found";
inline constexpr const char* kDiskFull = "Disk full";
inline constexpr const char* kPermissionDenied = "Permission denied";
inline constexpr const char* kPathFileAccessError = "Path/File access error";
inline constexpr const char* kDeviceIoError = "Device I/O error";
inline constexpr const char* kBadFileName = "Bad file name";
inline constexpr const char* kOverflow = "Overflow";
inline constexpr const char* kInputPastEnd = "Input past end of file";
// The run could not get the memory it needed (a settings line of hundreds
// of megabytes under a memory limit).
inline constexpr const char* kOutOfMemory = "Out of memory";
// Not an error: the keyboard's way to end the run at once, as a fault so
// that it leaves every key wait and step like one. The run ends without
// saving and with status 0 (RunProgram); a terminal too small to show the
// screen gives it for Q or ESC.
inline constexpr const char* kQuitWithoutSaving = "Quit without saving";
}  // namespace fault_text

struct Fault {
  std::string message;
  std::string path;
  // The host file the fault happened on (a disc image or drive), as the
  // host's bytes, when path ends with " on " and that file: the host shows
  // it as host text, not in the screen's code page.
  std::string host_path = {};
};

class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Fault fault) : fault_(std::move(fault)) {}
  static Status Ok() { return Status(); }

  bool ok() const { return !fault_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Fault& fault() const {
    assert(fault_ && "fault() on an ok Status");
    return *fault_;
  }

 private:
  std::optional<Fault> fault_;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Fault fault) : state_(std::move(fault)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }
  T& value() & {
    assert(ok() && "value() on a faulted Result");
    return std::get<T>(state_);
  }
  T&& value() && {
    assert(ok() && "value() on a faulted Result");
    return std::get<T>(std::move(state_));
  }
  const T& value() const& {
    assert(ok() && "value() on a faulted Result");
    return std::get<T>(state_);
  }
  const Fault& fault() const {
    assert(!ok() && "fault() on an ok Result");
    return std::get<Fault>(state_);
  }
  Status status() const { return ok() ? Status() : Status(fault()); }

 private:
  std::variant<T, Fault> state_;
};

}  // namespace zambbs

// TRY(expr): return the fault of a Status or Result from the current function.
#define ZAMBBS_CONCAT_INNER(a, b) a##b
#define ZAMBBS_CONCAT(a, b) ZAMBBS_CONCAT_INNER(a, b)
#define TRY(expr)                                                           \
  do {                                                                      \
    auto&& ZAMBBS_CONCAT(try_result_, __LINE__) = (expr);                   \
    if (!ZAMBBS_CONCAT(try_result_, __LINE__).ok())                         \
      return ::zambbs::Fault(ZAMBBS_CONCAT(try_result_, __LINE__).fault()); \
  } while (false)

// ASSIGN_OR_RETURN(lhs, expr): unwrap a Result into lhs or return its fault.
#define ASSIGN_OR_RETURN(lhs, expr)                                          \
  auto ZAMBBS_CONCAT(assign_result_, __LINE__) = (expr);                     \
  if (!ZAMBBS_CONCAT(assign_result_, __LINE__).ok())                         \
    return ::zambbs::Fault(ZAMBBS_CONCAT(assign_result_, __LINE__).fault()); \
  lhs = std::move(ZAMBBS_CONCAT(assign_result_, __LINE__)).value()
