// SPDX-License-Identifier: GPL-3.0-or-later
// make_sample_disc <disc_dir> [records_per_category] [seed]
//
// Writes a sample CD-ROM catalogue set into disc_dir/BBSVEND, for the demo,
// the end-to-end tests and the benchmarks.

#include <charconv>
#include <cstdio>
#include <string_view>

#include "tools/sample_disc/disc_writer.h"

namespace {

// Turns the command line into a DiscPlan and hands it to WriteDisc. Arguments left out keep the
// plan's defaults. The exit status is 2 for a bad command line, 1 for a failed write and 0 for
// success.
constexpr int kMaxRecords = 32767;

template <typename T>
bool ParseWhole(std::string_view text, T& value) {
  // The number must use up the whole text: "12x" stops at the x and is refused, as are empty text
  // and a value too large for T.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

int Usage() {
  std::fprintf(stderr, "usage: make_sample_disc <disc_dir> [records_per_category 0-%d] [seed]\n",
               kMaxRecords);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) return Usage();
  zambbs::sample_disc::DiscPlan plan;
  plan.disc = argv[1];
  if (argc >= 3 && (!ParseWhole(std::string_view(argv[2]), plan.records_per_category) ||
                    plan.records_per_category < 0 || plan.records_per_category > kMaxRecords)) {
    return Usage();
  }
  // The seed is unsigned, so from_chars refuses a minus sign.
  if (argc >= 4 && !ParseWhole(std::string_view(argv[3]), plan.seed)) return Usage();

  const std::string error = zambbs::sample_disc::WriteDisc(plan);
  if (!error.empty()) {
    std::fprintf(stderr, "make_sample_disc: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
