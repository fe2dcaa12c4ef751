// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one retry of a system call that a signal interrupted: every room of
// the host includes the signals room, so the rule lives here.

#include <cerrno>

namespace zambbs::host {

// call() again while it fails (returns a negative value) with EINTR; what
// the last call returned, errno as it left it. Async-signal-safe when call
// is.
template <typename Call>
auto RetryOnEintr(Call call) {
  while (true) {
    auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

}  // namespace zambbs::host
