// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Catalogue records for tests, built field by field.

#include <string>
#include <vector>

#include "listing/catalog.h"

namespace zambbs::testing {

// The fields of one record as texts; each is space-filled (or cut) to its
// width when the record is built, unless it is given at its full width. The
// defaults are the layout screen's sample record.
struct RecordFields {
  std::string name = "QBBLZM35";
  std::string date = "11/01/94";
  double size = 654123;
  std::string submitter = "Quinn Barlow";
  std::string title = "QuibbleZOOM VERSION 3.5";
  std::string short_desc = "QuibbleZOOM is the ONE utility program!";
  std::string long_desc = "QuibbleZOOM is the BEST utilty package, possibly the ONLY one you need!";
  char new_flag = 'N';
};

CatalogRecord MakeRecord(const RecordFields& fields);
// The 550 bytes of the record, as they stand in a catalogue file.
std::string RecordBytes(const RecordFields& fields);
std::string RecordsBytes(const std::vector<RecordFields>& specs);

}  // namespace zambbs::testing
