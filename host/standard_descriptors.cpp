// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/standard_descriptors.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "host/files/unique_fd.h"

namespace zambbs::host {

void OpenClosedStandardDescriptors() {
  // One poll(2) tells which of the three are closed: it marks those
  // POLLNVAL, at once, whatever the others are.
  pollfd standard[] = {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
  if (poll(standard, 3, 0) < 0) return;
  for (const pollfd& checked : standard) {
    if ((checked.revents & POLLNVAL) == 0) continue;
    const int fd = checked.fd;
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
