// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// In-memory files for tests: an input file that hands out its bytes in
// chunks of a chosen size (so buffer edges are crossed) and can fail after a
// given number of bytes, and an output file that records what was written
// and can be told to fail.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"

namespace zambbs::testing {

class MemoryInputFile : public InputFile {
 public:
  explicit MemoryInputFile(std::string bytes, size_t chunk = 1 << 20)
      : bytes_(std::move(bytes)), chunk_(chunk) {}

  // Reads fail with this fault once |offset| bytes have been handed out.
  void FailAfter(size_t offset, Fault fault) {
    fail_at_ = offset;
    fault_ = std::move(fault);
  }

  uint64_t Size() const override { return bytes_.size(); }
  Result<size_t> Read(char* buffer, size_t size) override {
    if (pos_ >= fail_at_) return fault_;
    size_t n = std::min({size, chunk_, bytes_.size() - pos_, fail_at_ - pos_});
    std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  Result<size_t> ReadAt(uint64_t offset, char* buffer, size_t size) override {
    if (offset >= bytes_.size()) return size_t{0};
    size_t n = std::min<size_t>(size, bytes_.size() - offset);
    std::memcpy(buffer, bytes_.data() + offset, n);
    return n;
  }

 private:
  std::string bytes_;
  size_t chunk_;
  size_t pos_ = 0;
  size_t fail_at_ = static_cast<size_t>(-1);
  Fault fault_;
};

// What a MemoryOutputFile saw; kept outside the file so the test can read it
// after the channel has dropped the file.
struct OutputLog {
  std::string bytes;
  int writes = 0;
  // The size of every write that succeeded, in order.
  std::vector<size_t> write_sizes;
  int closes = 0;
  // Writes after this many succeed fail with the fault; so does Close when
  // fail_close is set.
  int fail_after_writes = -1;
  bool fail_close = false;
  Fault fault{FaultKind::kDiskFull, "C:\\OUT\\LIST.TXT"};
};

class MemoryOutputFile : public OutputFile {
 public:
  explicit MemoryOutputFile(OutputLog& log) : log_(log) {}
  Status Write(std::string_view bytes) override {
    if (log_.fail_after_writes >= 0 && log_.writes >= log_.fail_after_writes) {
      ++log_.writes;
      return log_.fault;
    }
    ++log_.writes;
    log_.bytes.append(bytes);
    log_.write_sizes.push_back(bytes.size());
    return Status::Ok();
  }
  Status CopyFrom(InputFile&) override { return Status::Ok(); }
  Status Close() override {
    ++log_.closes;
    if (log_.fail_close) return log_.fault;
    return Status::Ok();
  }

 private:
  OutputLog& log_;
};

inline std::unique_ptr<OutputFile> MemoryOutput(OutputLog& log) {
  return std::make_unique<MemoryOutputFile>(log);
}

}  // namespace zambbs::testing
