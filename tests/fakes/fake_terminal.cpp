// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fakes/fake_terminal.h"

namespace zambbs::testing {

void FakeTerminal::TypeKeys(std::string_view typed) {
  for (char c : typed) keys.emplace_back(1, c);
}

void FakeTerminal::TypeExtended(uint8_t scan_code) {
  // Built by count, since a string made from the literal "\0" would be empty; scan code 72 queues
  // one two-byte key, 0 then 72.
  std::string key(1, '\0');
  key.push_back(static_cast<char>(scan_code));
  keys.push_back(key);
}

void FakeTerminal::Present(const Screen& screen) {
  ++presents;
  last_presented = screen;
}

Result<std::string> FakeTerminal::NextKey(int /*timeout_ms*/) {
  // No waiting: an empty queue faults at once.
  if (keys.empty()) return Fault{FaultKind::kInputPastEnd, ""};
  std::string key = keys.front();
  keys.pop_front();
  return key;
}

}  // namespace zambbs::testing
