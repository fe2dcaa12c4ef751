// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/signals/temp_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstring>

namespace zambbs::host {

namespace {

// Fixed storage: a signal handler can read it without allocating or locking.
// A slot's path is written completely before the slot is marked in use, and
// the mark is cleared before the path is touched again.
struct Slot {
  std::atomic<bool> in_use{false};
  // The folder the path is relative to, AT_FDCWD for a path of its own.
  int folder = AT_FDCWD;
  char path[PATH_MAX] = {};
};

std::array<Slot, 8> g_slots;
static_assert(std::atomic<bool>::is_always_lock_free, "the handlers read the marks");

}  // namespace

int NoteTempFile(const std::filesystem::path& path) {
  return NoteTempFile(AT_FDCWD, path.native());
}

int NoteTempFile(int folder, std::string_view name) {
  if (name.size() >= PATH_MAX) return -1;
  for (size_t i = 0; i < g_slots.size(); ++i) {
    Slot& slot = g_slots[i];
    if (slot.in_use.load(std::memory_order_acquire)) continue;
    slot.folder = folder;
    std::memcpy(slot.path, name.data(), name.size());
    slot.path[name.size()] = '\0';
    slot.in_use.store(true, std::memory_order_release);
    return static_cast<int>(i);
  }
  return -1;
}

void ForgetTempFile(int slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= g_slots.size()) return;
  g_slots[static_cast<size_t>(slot)].in_use.store(false, std::memory_order_release);
}

void RemoveTempFilesNow() {
  for (Slot& slot : g_slots) {
    if (slot.in_use.load(std::memory_order_acquire)) unlinkat(slot.folder, slot.path, 0);
  }
}

}  // namespace zambbs::host
