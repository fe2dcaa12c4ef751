// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the files shipped with the program are.

#include <filesystem>

namespace zambbs::host {

// The folder of the shipped layout files: the one at its installed place
// relative to the running program (so that a staged or moved installation,
// and the build tree, find their own), else the installed place itself.
// Empty when neither is a folder.
std::filesystem::path ShippedLayoutsFolder();

}  // namespace zambbs::host
