// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Makes plausible catalogue records for the sample disc, deterministically
// from a seed: the same seed, category and record number always give the
// same bytes.

#include <cstdint>

#include "listing/record_layout.h"

namespace zambbs::sample_disc {

inline constexpr int kRecordSize = static_cast<int>(record_layout::kRecordSize);

// A small, fast, seedable generator (splitmix64), so that the disc is the
// same on every platform and standard library.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // 0 to bound - 1; bound must be positive.
  int Below(int bound) { return static_cast<int>(Next() % static_cast<uint64_t>(bound)); }
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  uint64_t state_ = 0;
};

enum class RecordStyle {
  kOrdinary,
  // Awkward but valid data: empty and full fields, long sizes, inner spaces,
  // lower-case marks, odd separators, texts without break points.
  kVaried,
};

// Fills the 550 bytes at out with record number n (from 1) of a category.
void MakeRecord(Random& random, RecordStyle style, int n, char* out);

}  // namespace zambbs::sample_disc
