// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The FILE lines of a cue sheet: the data files it names, and the sheet
// with each of those names replaced, so that the disc libraries read files
// the program opened and checked rather than names.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zambbs::host {

// The names the FILE lines give (the keyword in any case, after blanks;
// the name quoted or up to the next blank), in order; nothing when a FILE
// line gives no name or an unended quote.
std::optional<std::vector<std::string>> CueSheetFiles(std::string_view sheet);

// The sheet with the name of its n-th FILE line (from 0) replaced by
// name_of(n), quoted, and its keyword written FILE; the other lines as
// they are.
std::string RewriteCueSheet(std::string_view sheet,
                            const std::function<std::string(size_t)>& name_of);

}  // namespace zambbs::host
