// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turning a fuzzer's bytes into the values the system works on: a reader
// that never runs dry (it gives zeros past the end), settings records whose
// integers favour the small and extreme values where the layout rules change,
// and the check that stops a run on a broken invariant.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "listing/settings_record.h"

namespace zambbs::fuzz {

class ByteSource {
 public:
  ByteSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t remaining() const { return size_ - pos_; }
  // The next byte, 0 once the input is used up.
  uint8_t Byte();
  uint16_t Word();
  // A length byte (taken modulo max_length + 1), then that many bytes.
  std::string Text(size_t max_length);
  // Everything not read yet.
  std::string_view Rest();

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
};

// A 16-bit value: mostly -8..87 (where the columns of an 80-column line
// lie), sometimes one of the values at the edges of the rules, sometimes any.
int16_t FuzzInt16(ByteSource& source);
// "L", "R", "X" or the empty text.
std::string FuzzJustification(ByteSource& source);
// All 18 fields, in the order of the settings file.
SettingsRecord SettingsFromBytes(ByteSource& source);

// A record in which every field differs from its default (and from 0 and 1),
// so that two runs started from it and from the defaults show which fields
// the run set.
SettingsRecord NonDefaultSettings();

// Whether the text holds a byte that a line-based file cannot keep inside a
// line (CR, LF, Ctrl-Z, NUL).
bool HoldsLineBreakingByte(std::string_view text);

// Names the input being run, for the message of a broken invariant.
void SetInputLabel(std::string label);

[[noreturn]] void CheckFailed(const char* file, int line, const char* condition,
                              const std::string& detail);

}  // namespace zambbs::fuzz

// Stops the run (an abort the fuzzer reports as a crash) when an invariant
// does not hold; detail says which case it was.
#define FUZZ_CHECK(condition, detail)                                                        \
  do {                                                                                       \
    if (!(condition)) ::zambbs::fuzz::CheckFailed(__FILE__, __LINE__, #condition, (detail)); \
  } while (false)
