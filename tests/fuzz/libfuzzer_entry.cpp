// SPDX-License-Identifier: GPL-3.0-or-later
// The libFuzzer entry point of one target; the build names the target's
// function in ZAMBBS_FUZZ_ENTRY.

#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return ZAMBBS_FUZZ_ENTRY(data, size);
}
