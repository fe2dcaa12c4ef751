// SPDX-License-Identifier: GPL-3.0-or-later
// Input: the bytes of ZAMBBS.DAT. The load must stop cleanly at the first
// faulty field, and whatever it loaded must survive a save and a load.

#include <string>

#include "listing/settings_record.h"
#include "run/settings_file.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_targets.h"
#include "tests/fuzz/listing_checks.h"

namespace zambbs::fuzz {

using testing::MemoryFileSystem;

namespace {

SettingsRecord LoadFrom(const std::string& bytes, SettingsRecord start) {
  MemoryFileSystem files;
  files.SetFile(kSettingsFileName, bytes);
  LoadSettings(files, start);
  return start;
}

bool HoldsUnkeepableText(const SettingsRecord& s) {
  for (const std::string* text : {&s.ListExt, &s.ContChar, &s.SizeJust, &s.DateJust, &s.ArchiveExt,
                                  &s.CdDrive, &s.OutDir, &s.FlagText}) {
    if (HoldsLineBreakingByte(*text)) return true;
  }
  return false;
}

// The file text of a record, one line per field, to compare field by field.
std::string FieldLine(const SettingsRecord& s, int field) {
  std::string text = SettingsFileText(s);
  size_t start = 0;
  for (int i = 0; i < field; ++i) start = text.find("\r\n", start) + 2;
  return text.substr(start, text.find("\r\n", start) - start);
}

}  // namespace

int SettingsFileTarget(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const SettingsRecord defaults;
  const SettingsRecord other = NonDefaultSettings();
  const SettingsRecord loaded = LoadFrom(bytes, defaults);
  const SettingsRecord loaded_other = LoadFrom(bytes, other);

  // The first field in which the two loads differ is where the loading
  // stopped; from there on both keep what they started with. A field that
  // holds a line end cannot be compared by its line, so the check is only
  // made for records without one.
  if (!HoldsUnkeepableText(loaded) && !HoldsUnkeepableText(loaded_other)) {
    int stop = 0;
    while (stop < 18 && FieldLine(loaded, stop) == FieldLine(loaded_other, stop)) ++stop;
    for (int i = stop; i < 18; ++i) {
      FUZZ_CHECK(FieldLine(loaded, i) == FieldLine(defaults, i) &&
                     FieldLine(loaded_other, i) == FieldLine(other, i),
                 "field " + std::to_string(i + 1) + " changed after the load stopped at field " +
                     std::to_string(stop + 1) + "; " + ShowSettings(loaded));
    }
  }

  MemoryFileSystem saved;
  Status save = SaveSettings(saved, loaded);
  FUZZ_CHECK(save.ok(), "SaveSettings failed in a writable folder");
  const std::string* file = saved.File(kSettingsFileName);
  FUZZ_CHECK(file != nullptr && *file == SettingsFileText(loaded), "saved bytes differ");
  if (!HoldsUnkeepableText(loaded)) {
    FUZZ_CHECK(LoadFrom(*file, other) == loaded,
               "a save and a load changed the record; " + ShowSettings(loaded));
  }

  // A read-only settings file sends the save into OutDir.
  // (An OutDir inside a folder named like the settings file cannot exist.)
  const std::string out_dir = MemoryFileSystem::Key(loaded.OutDir);
  const std::string name = MemoryFileSystem::Key(kSettingsFileName);
  if (!out_dir.empty() && out_dir != name && out_dir.rfind(name + "\\", 0) != 0) {
    MemoryFileSystem fallback;
    fallback.SetFile(kSettingsFileName, bytes);
    fallback.SetReadOnly(kSettingsFileName);
    fallback.AddFolder(loaded.OutDir);
    FUZZ_CHECK(SaveSettings(fallback, loaded).ok(),
               "the fallback save failed; " + ShowSettings(loaded));
    const std::string* moved = fallback.File(loaded.OutDir + "\\" + kSettingsFileName);
    FUZZ_CHECK(moved != nullptr && *moved == SettingsFileText(loaded),
               "the fallback file differs; " + ShowSettings(loaded));
    FUZZ_CHECK(*fallback.File(kSettingsFileName) == bytes, "the read-only file changed");
  }
  return 0;
}

}  // namespace zambbs::fuzz
