// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The temporary files of the replacing writers: ".NAME.tmpXXXXXX" beside the
// file NAME they replace, XXXXXX six letters or digits, so that a left-over
// one shows whose it was. A run removes those an earlier, killed run left in
// a folder before it writes there.

#include <sys/types.h>

#include <string>
#include <string_view>

#include "host/files/unique_fd.h"

namespace zambbs::host {

// A new, exclusive file beside name in the open folder folder (AT_FDCWD with
// a whole path for name), opened for writing; temp is its name there, and
// slot its place among the temp files the signal handlers remove. The name
// is noted before the file is made, so that no signal finds the file made
// but not noted, and no signal needs holding off: a handler that comes
// before the file is made removes a name that is not there (or, in that
// instant, a file of this program's own pattern that took the name first).
// An invalid descriptor with errno on failure.
// mode is the mode it is made with, as open(2) takes it.
UniqueFd CreateTempBeside(int folder, std::string_view name, std::string& temp, int& slot,
                          mode_t mode);

// Whether name is one that CreateTempBeside makes.
bool IsTempName(std::string_view name);

// Removes name from the open folder folder when it is a regular file (never
// a link, a folder or anything else of that name) of the effective user, or
// of the owner of the regular file NAME beside it, to whom a run as root gave
// it. True when it was removed.
bool RemoveLeftoverTemp(int folder, const std::string& name);

}  // namespace zambbs::host
