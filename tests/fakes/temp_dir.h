// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh folder under the system's temp folder, removed with everything in
// it when the object goes (write bits are given back first, so read-only
// fixtures are removed too).

#include <filesystem>
#include <string>
#include <string_view>

namespace zambbs::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes bytes to a file below the folder, creating folders on the way.
  void WriteFile(std::string_view relative, std::string_view bytes) const;
  std::string ReadFile(std::string_view relative) const;
  bool Exists(std::string_view relative) const;
  void MakeDir(std::string_view relative) const;

 private:
  std::filesystem::path path_;
};

}  // namespace zambbs::testing
