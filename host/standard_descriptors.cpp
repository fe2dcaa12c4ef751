// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "host/files/unique_fd.h"

namespace zambbs::host {

void OpenClosedStandardDescriptors() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int direction = fd == STDIN_FILENO ? O_RDONLY : O_WRONLY;
    // The descriptors below fd are open by now, so open gives fd itself.
    UniqueFd null_fd(open("/dev/null", direction | O_NOCTTY));
    if (null_fd.get() == fd) {
      static_cast<void>(null_fd.release());
    } else if (null_fd.valid()) {
      dup2(null_fd.get(), fd);
    }
  }
}

}  // namespace zambbs::host
