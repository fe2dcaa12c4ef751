// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 39 categories of the disc in processing order, indexed 1 to 39.

#include <string_view>

namespace zambbs {

struct Category {
  std::string_view DirCode;
  std::string_view DisplayName;
};

class CategoryTable {
 public:
  static constexpr int kCount = 39;
  // index 1 to 39.
  const Category& operator[](int index) const;
};

}  // namespace zambbs
