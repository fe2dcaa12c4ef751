// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The disc libraries run in a helper process of their own, forked when a
// disc is opened. They trust what a disc says about itself; a damaged image
// that makes them crash or loop ends the helper, never the program, and the
// program sees a disc that cannot be read. Sectors come back through a
// shared window, folder listings through the socket to the helper.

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
  // No disc is read for longer than this from the start of its helper,
  // however often the helper answers: a run cannot be held without end.
  static constexpr std::chrono::minutes kDiscTimeout{10};

  // Starts the helper on the image or drive at path, which the program has
  // opened as image: the helper reads that open file (the same file, as
  // /proc/self/fd/N) and never opens path again, but for a cue sheet,
  // whose data files it finds by their names beside it. Nothing when the
  // libraries read no ISO 9660 volume there, or the helper dies trying.
  static std::unique_ptr<CdHelper> Start(const std::filesystem::path& path, int image);
  ~CdHelper();
  CdHelper(const CdHelper&) = delete;
  CdHelper& operator=(const CdHelper&) = delete;

  // As CdLibraryDisc, through the helper; nothing and false also once the
  // helper has died.
  std::optional<std::vector<CdEntry>> ListFolder(const std::string& disc_path);
  // count is at most kMaxSectorsPerRead.
  bool ReadSectors(uint32_t first, uint32_t count, char* buffer);
  // As CdLibraryDisc's, asked once at the start, with the device and
  // inode of its file as the helper found them.
  const std::optional<CdLibraryDisc::Framing>& framing() const { return framing_; }
  dev_t framing_device() const { return framing_device_; }
  ino_t framing_inode() const { return framing_inode_; }

 private:
  CdHelper(pid_t pid, UniqueFd socket, UniqueMapping window)
      : pid_(pid),
        socket_(std::move(socket)),
        window_(std::move(window)),
        disc_deadline_(std::chrono::steady_clock::now() + kDiscTimeout) {}
  // One byte of answer: true for success; false when the helper failed the
  // request or has gone.
  bool Answer();
  bool Receive(void* data, size_t size);
  bool Send(const std::string& bytes);
  void Stop();

  pid_t pid_ = -1;
  UniqueFd socket_;
  UniqueMapping window_;
  std::chrono::steady_clock::time_point disc_deadline_;
  std::optional<CdLibraryDisc::Framing> framing_;
  dev_t framing_device_ = 0;
  ino_t framing_inode_ = 0;
};

}  // namespace zambbs::host
