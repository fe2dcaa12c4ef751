// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/data_folders.h"

#include <system_error>

#ifndef ZAMBBS_LAYOUTS_FROM_BINDIR
#error "ZAMBBS_LAYOUTS_FROM_BINDIR must name the layouts folder relative to the program's"
#endif
#ifndef ZAMBBS_LAYOUTS_FULL_DIR
#error "ZAMBBS_LAYOUTS_FULL_DIR must name the installed layouts folder"
#endif

namespace zambbs::host {

namespace fs = std::filesystem;

fs::path ShippedLayoutsFolder() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    fs::path beside = (program.parent_path() / ZAMBBS_LAYOUTS_FROM_BINDIR).lexically_normal();
    if (fs::is_directory(beside, error)) return beside;
  }
  const fs::path installed = ZAMBBS_LAYOUTS_FULL_DIR;
  if (fs::is_directory(installed, error)) return installed;
  return {};
}

}  // namespace zambbs::host
