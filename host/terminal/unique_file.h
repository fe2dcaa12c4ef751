// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A stdio stream the program opened itself, closed once, when its owner
// goes.

#include <cstdio>
#include <memory>

namespace zambbs::host {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace zambbs::host
