// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/data_folders.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef ZAMBBS_LAYOUTS_FROM_BINDIR
#error "ZAMBBS_LAYOUTS_FROM_BINDIR must name the layouts folder relative to the program's"
#endif
#ifndef ZAMBBS_LAYOUTS_FULL_DIR
#error "ZAMBBS_LAYOUTS_FULL_DIR must name the installed layouts folder"
#endif

namespace zambbs::host {

namespace fs = std::filesystem;

namespace {

bool IsFolder(const fs::path& path) {
  struct stat info {};
  // stat follows links, so a link to a folder counts; a path that cannot be examined does not.
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

fs::path ShippedLayoutsFolder() {
  // The running program, read from its link in one call.
  char program[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", program, sizeof program);
  // readlink adds no terminating zero, so length marks the end. A result that fills the buffer may
  // be cut short and is not used.
  if (length > 0 && static_cast<size_t>(length) < sizeof program) {
    // Normalizing works on the text alone: "/opt/z/bin" with "../layouts" would give
    // "/opt/z/layouts".
    const fs::path beside =
        (fs::path(std::string(program, static_cast<size_t>(length))).parent_path() /
         ZAMBBS_LAYOUTS_FROM_BINDIR)
            .lexically_normal();
    if (IsFolder(beside)) return beside;
  }
  const fs::path installed = ZAMBBS_LAYOUTS_FULL_DIR;
  if (IsFolder(installed)) return installed;
  return {};
}

}  // namespace zambbs::host
