// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line after a fault on a DOS path, in words: what the path is on the
// host and, for a place that was not found, which one does not exist and
// what would make it, such as
//   drive D: is drives/D in /home/x/bbslists, which does not exist: make
//   it a folder, a link to the disc or image, or give --drive D=PATH
// DOS text and host paths are written by the rules of outside text in
// messages (console/outside_text.h), so that no control byte reaches the
// terminal.

#include <string>
#include <string_view>

#include "host/posix_file_system.h"

namespace zambbs::host {

// The line for the facts; empty when there is nothing to say.
std::string PlaceHintLine(const PlaceOnHost& facts);

// The line for a fault on path, out_dir being the output folder of the run.
std::string DescribeOnHost(const PosixFileSystem& files, std::string_view path,
                           std::string_view out_dir, bool not_found);

}  // namespace zambbs::host
