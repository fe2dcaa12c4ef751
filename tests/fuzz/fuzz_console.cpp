// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fuzz/fuzz_console.h"

#include "base/result.h"

namespace zambbs::fuzz {

// Turns input bytes into a queue of key strings, which NextKey hands out front first without
// waiting.
void FuzzTerminal::TypeKeys(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != 0) {
      keys.emplace_back(1, bytes[i]);
      continue;
    }
    // Takes the scan code too, so 0 59 65 gives two keys; a lone 0 at the end counts as 0 0.
    char scan = i + 1 < bytes.size() ? bytes[++i] : 0;
    if (scan == 0) {
      keys.emplace_back();
      continue;
    }
    std::string key(1, '\0');
    key.push_back(scan);
    keys.push_back(key);
  }
}

Result<std::string> FuzzTerminal::NextKey(int /*timeout_ms*/) {
  if (keys.empty()) return Fault{FaultKind::kInputPastEnd, ""};
  std::string key = std::move(keys.front());
  keys.pop_front();
  return key;
}

}  // namespace zambbs::fuzz
