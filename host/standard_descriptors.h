// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Standard input, output and error as the run's files find them.

namespace zambbs::host {

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null (0 for
// reading, 1 and 2 for writing, all kept across exec, as standard
// descriptors are), so that no file the run opens later becomes one of
// them: a program started with stdout closed (`zambbs >&-`) would otherwise
// find its run lock on descriptor 1 and write its final screen there. Called
// before anything opens a file.
void OpenClosedStandardDescriptors();

}  // namespace zambbs::host
