// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "console/outside_text.h"
#include "host/files/unique_fd.h"
#include "host/process_setup.h"

namespace zambbs::host {

StartStep LockRunFolder(bool wait) {
  // A folder the user may enter but not list, or a file system without
  // locks, runs as it did before there was a lock: only a lock that another
  // run holds stops the run.
  UniqueFd folder(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return StartStep::Done();
  while (flock(folder.get(), LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      return StartStep::Refused(kExitFailure, "another zambbs is running in " +
                                                  HostTextForMessage(CurrentDirectory().native()));
    }
    return StartStep::Done();
  }
  // Kept open, and so locked, until the program ends.
  static_cast<void>(folder.release());
  return StartStep::Done();
}

}  // namespace zambbs::host
