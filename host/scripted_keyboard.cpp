// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/scripted_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace zambbs::host {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as "wait without limit", so a deadline
// already passed must not come out negative.
int MillisLeft(SteadyClock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

Result<std::string> ScriptedKeyboard::NextKey(int timeout_ms) {
  // Fixed once per call: when a swallowed LF sends the loop back to Fill, only the time left is
  // waited, not the whole timeout again.
  SteadyClock::time_point deadline = SteadyClock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    if (pos_ == len_) {
      int wait = timeout_ms < 0 ? -1 : MillisLeft(deadline);
      ASSIGN_OR_RETURN(bool filled, Fill(wait));
      if (!filled) return std::string();
    }
    char byte = buffer_[pos_++];
    // The mark is a member, so a CR that ends one read still pairs with an LF that begins the
    // next. CR LF LF gives two ENTERs: the first LF is swallowed and clears the mark.
    bool lf_after_cr = after_cr_ && byte == '\n';
    after_cr_ = byte == '\r';
    if (lf_after_cr) continue;
    if (byte == '\r' || byte == '\n') return std::string("\r");
    return std::string(1, byte);
  }
}

Result<bool> ScriptedKeyboard::Fill(int timeout_ms) {
  const Fault past_end{FaultKind::kInputPastEnd, ""};
  // Also keeps a keyboard made from a fixed text, which has no descriptor, from ever reaching
  // poll.
  if (ended_) return past_end;
  while (true) {
    pollfd waiting{fd_, POLLIN, 0};
    int ready = poll(&waiting, 1, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return false;
    ssize_t got = read(fd_, buffer_.data(), buffer_.size());
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) {
      // An input that cannot be read any more has no more keys either.
      ended_ = true;
      return past_end;
    }
    pos_ = 0;
    len_ = static_cast<size_t>(got);
    return true;
  }
}

}  // namespace zambbs::host
