// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The disc libraries run in a helper process of their own, forked when a
// disc is opened. They trust what a disc says about itself; a damaged image
// that makes them crash or loop ends the helper, never the program, and the
// program sees a disc that cannot be read. The helper only reads sectors:
// they come back through a shared window. The folders are read by the
// program from those sectors (host/disc/iso9660_records.h).

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/disc/cd_library.h"
#include "host/files/unique_fd.h"

namespace zambbs::host {

class CdHelper {
 public:
  static constexpr uint32_t kMaxSectorsPerRead = 64;
  // A helper that gives no answer for this long is taken for hung, ended,
  // and the disc counts as unreadable; a drive that retries a bad sector
  // for so long is failing.
  static constexpr std::chrono::seconds kAnswerTimeout{60};
  // The disc work of a whole run (every helper's, of every disc) ends by
  // one deadline, this long after the first helper started: a run cannot
  // be held without end, however often the helpers answer.
  static constexpr std::chrono::minutes kRunTimeout{10};

  // The files the helper reads, opened by the program: the helper has
  // inputs[i] as its descriptor kFirstInput + i (a negative one leaves
  // that descriptor closed) and never opens a name of the program's.
  static constexpr int kFirstInput = 4;
  // How the helper is to open the disc: library_path is the name it gives
  // the libraries (/proc/self/fd/4 for the image itself, or a name that
  // leads to its inputs, as for a cue sheet), kind_name the name whose
  // suffix tells the image's kind (.cue, .nrg).
  struct Inputs {
    std::filesystem::path library_path;
    std::filesystem::path kind_name;
    std::vector<int> fds;
  };

  enum class Opened {
    kDisc,    // the libraries read an ISO 9660 volume
    kNoDisc,  // they read none: the file is no disc
    kFailed,  // the helper died or hung on the way
  };
  // Starts the helper. opened (when given) tells how it went; nothing but
  // for kDisc.
  static std::unique_ptr<CdHelper> Start(const Inputs& inputs, Opened* opened = nullptr);
  ~CdHelper();
  CdHelper(const CdHelper&) = delete;
  CdHelper& operator=(const CdHelper&) = delete;

  // As CdLibraryDisc's, through the helper; false also once the helper
  // has died. count is at most kMaxSectorsPerRead.
  bool ReadSectors(uint32_t first, uint32_t count, char* buffer);
  // As CdLibraryDisc's, asked once at the start, with the device and
  // inode of its file as the helper found them (its file name is the
  // helper's and is left out).
  const std::optional<CdLibraryDisc::Framing>& framing() const { return framing_; }
  dev_t framing_device() const { return framing_device_; }
  ino_t framing_inode() const { return framing_inode_; }

  // The deadline of the run's disc work, set when the first helper starts.
  static std::chrono::steady_clock::time_point RunDeadline();
  // Starts the run's deadline anew: for a process that is many runs (a
  // fuzzer, each of whose inputs is one).
  static void RestartRunDeadline();

 private:
  CdHelper(pid_t pid, UniqueFd socket, UniqueMapping window)
      : pid_(pid), socket_(std::move(socket)), window_(std::move(window)) {}
  // One byte of answer: true for success; false when the helper failed the
  // request or has gone.
  bool Answer();
  bool Receive(void* data, size_t size);
  bool Send(const std::string& bytes);
  void Stop();

  pid_t pid_ = -1;
  UniqueFd socket_;
  UniqueMapping window_;
  std::optional<CdLibraryDisc::Framing> framing_;
  dev_t framing_device_ = 0;
  ino_t framing_inode_ = 0;
};

}  // namespace zambbs::host
