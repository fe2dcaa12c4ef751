// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Faults travel upward as values. A Fault has a kind, which the program
// decides by and whose message text ("Path not found", "Disk full",
// "Overflow", ...) it shows, and the path involved, if any.

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace zambbs {

// The kinds of fault the program decides by.
enum class FaultKind {
  kPathNotFound,
  kFileNotFound,
  kDiskFull,
  kPermissionDenied,
  kPathFileAccessError,
  kDeviceIoError,
  kBadFileName,
  kOverflow,
  kInputPastEnd,
  // The run could not get the memory it needed (a settings line of hundreds
  // of megabytes under a memory limit).
  kOutOfMemory,
  // Not an error: the keyboard's way to end the run at once, as a fault so
  // that it leaves every key wait and step like one. The run ends without
  // saving and with status 0 (RunProgram); a terminal too small to show the
  // screen gives it for Q or ESC.
  kQuitWithoutSaving,
};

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
inline constexpr const char* kOutOfMemory = "Out of memory";
inline constexpr const char* kQuitWithoutSaving = "Quit without saving";
}  // namespace fault_text

// The message a fault of this kind shows.
constexpr const char* FaultText(FaultKind kind) {
  switch (kind) {
    case FaultKind::kPathNotFound:
      return fault_text::kPathNotFound;
    case FaultKind::kFileNotFound:
      return fault_text::kFileNotFound;
    case FaultKind::kDiskFull:
      return fault_text::kDiskFull;
    case FaultKind::kPermissionDenied:
      return fault_text::kPermissionDenied;
    case FaultKind::kPathFileAccessError:
      return fault_text::kPathFileAccessError;
    case FaultKind::kDeviceIoError:
      return fault_text::kDeviceIoError;
    case FaultKind::kBadFileName:
      return fault_text::kBadFileName;
    case FaultKind::kOverflow:
      return fault_text::kOverflow;
    case FaultKind::kInputPastEnd:
      return fault_text::kInputPastEnd;
    case FaultKind::kOutOfMemory:
      return fault_text::kOutOfMemory;
    case FaultKind::kQuitWithoutSaving:
      return fault_text::kQuitWithoutSaving;
  }
  return "";
}

// What more is known of a fault than its kind, for the report on stderr.
enum class FaultDetail {
  kNone,
  // The host file is no CD image or drive: no ISO 9660 volume can be read
  // from it, or it is a character device or a FIFO.
  kNotADisc,
};

struct Fault {
  FaultKind kind = FaultKind::kDeviceIoError;
  // The DOS path the fault concerns, if any.
  std::string path = {};
  // The host file the fault happened on (a disc image or drive), as the
  // host's bytes; empty for a fault that is not on a disc.
  std::string host_file = {};
  FaultDetail detail = FaultDetail::kNone;

  std::string message() const { return FaultText(kind); }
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
