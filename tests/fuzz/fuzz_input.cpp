// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fuzz/fuzz_input.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace zambbs::fuzz {
namespace {

// Values at which the layout rules turn: hidden fields, the columns before
// a right-justified field's first column, the default columns, the margin
// and the columns around it, and the ends of the 16-bit range.
constexpr std::array<int16_t, 40> kEdgeValues = {
    -32768, -32767, -10000, -1000, -100, -80, -9, -7, -6,  -3,  -2,    -1,   0,  1,
    2,      3,      6,      7,     8,    11,  12, 13, 20,  21,  31,    33,   34, 40,
    45,     46,     70,     77,    78,   79,  80, 81, 100, 255, 32766, 32767};

// Built on first use and kept for the whole run; SetInputLabel writes it and CheckFailed reads it
// back.
std::string& InputLabel() {
  static std::string label;
  return label;
}

}  // namespace

uint8_t ByteSource::Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

uint16_t ByteSource::Word() {
  // The low byte comes first, so 34 12 gives 0x1234. Reading it in its own statement fixes the
  // order of the two reads.
  uint16_t low = Byte();
  return static_cast<uint16_t>(low | (Byte() << 8));
}

std::string ByteSource::Text(size_t max_length) {
  // With max_length 4, a length byte of 9 gives 9 % 5 = 4. The text comes out shorter if the input
  // ends first.
  size_t length = Byte() % (max_length + 1);
  std::string text;
  for (size_t i = 0; i < length && pos_ < size_; ++i) text.push_back(static_cast<char>(Byte()));
  return text;
}

// The view points into the caller's buffer, so it is valid only as long as that buffer is.
std::string_view ByteSource::Rest() {
  std::string_view rest(reinterpret_cast<const char*>(data_) + pos_, size_ - pos_);
  pos_ = size_;
  return rest;
}

int16_t FuzzInt16(ByteSource& source) {
  uint8_t b = source.Byte();
  // The 192 bytes below 0xC0 cover 96 values twice. A used-up input reads as byte 0 and so gives
  // -8, not 0.
  if (b < 0xC0) return static_cast<int16_t>(b % 96 - 8);
  // 48 bytes share 40 entries: 0xE8 wraps to index 0, so the first eight values have two bytes
  // each.
  if (b < 0xF0) return kEdgeValues[(b - 0xC0) % kEdgeValues.size()];
  return static_cast<int16_t>(source.Word());
}

std::string FuzzJustification(ByteSource& source) {
  static constexpr std::array<const char*, 4> kTexts = {"L", "R", "X", ""};
  return kTexts[source.Byte() % kTexts.size()];
}

// The order of the reads is the input format: moving one changes what stored inputs mean.
SettingsRecord SettingsFromBytes(ByteSource& source) {
  SettingsRecord s;
  s.ListExt = source.Text(4);
  s.ContChar = source.Text(3);
  s.BlankBetween = FuzzInt16(source);
  s.NameCol = FuzzInt16(source);
  s.SizeCol = FuzzInt16(source);
  s.DateCol = FuzzInt16(source);
  s.ShortDescCol = FuzzInt16(source);
  s.TitleCol = FuzzInt16(source);
  s.LongDescCol = FuzzInt16(source);
  s.SizeJust = FuzzJustification(source);
  s.DateJust = FuzzJustification(source);
  s.ArchiveExt = source.Text(5);
  s.CdDrive = source.Text(4);
  s.NewOnly = FuzzInt16(source);
  s.OutDir = source.Text(12);
  s.FlagText = source.Text(8);
  s.MakeAllFiles = FuzzInt16(source);
  s.RightMargin = FuzzInt16(source);
  return s;
}

// The values also differ from each other, so a field loaded into the wrong place shows up.
SettingsRecord NonDefaultSettings() {
  SettingsRecord s;
  s.ListExt = "L~";
  s.ContChar = "C~";
  s.BlankBetween = -11;
  s.NameCol = -12;
  s.SizeCol = -13;
  s.DateCol = -14;
  s.ShortDescCol = -15;
  s.TitleCol = -16;
  s.LongDescCol = -17;
  s.SizeJust = "S~";
  s.DateJust = "D~";
  s.ArchiveExt = "A~";
  s.CdDrive = "K~";
  s.NewOnly = -18;
  s.OutDir = "O~";
  s.FlagText = "F~";
  s.MakeAllFiles = -19;
  s.RightMargin = -20;
  return s;
}

bool HoldsLineBreakingByte(std::string_view text) {
  for (char c : text) {
    if (c == '\r' || c == '\n' || c == 26 || c == 0) return true;
  }
  return false;
}

void SetInputLabel(std::string label) { InputLabel() = std::move(label); }

void CheckFailed(const char* file, int line, const char* condition, const std::string& detail) {
  // The detail is printed as a C string and would be cut at a NUL byte.
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n  %s\n", file, line, condition,
               detail.c_str());
  if (!InputLabel().empty()) std::fprintf(stderr, "  input: %s\n", InputLabel().c_str());
  std::abort();
}

}  // namespace zambbs::fuzz
