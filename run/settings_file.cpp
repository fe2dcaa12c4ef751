// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/settings_file.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

#include "console/text_reader.h"
#include "console/text_rules.h"

namespace zambbs {
namespace {

constexpr const char* kLineEnd = "\r\n";

// One line of the file per field, in the record's field order. A text field
// is read as the whole line, an integer field as one numeric input item;
// both leave the reader at the start of the next line.
struct Field {
  std::string SettingsRecord::*text = nullptr;
  int16_t SettingsRecord::*number = nullptr;
};

// One line a field, in the order of the file.
// clang-format off
constexpr Field kFields[] = {
    {&SettingsRecord::ListExt, nullptr},
    {&SettingsRecord::ContChar, nullptr},
    {nullptr, &SettingsRecord::BlankBetween},
    {nullptr, &SettingsRecord::NameCol},
    {nullptr, &SettingsRecord::SizeCol},
    {nullptr, &SettingsRecord::DateCol},
    {nullptr, &SettingsRecord::ShortDescCol},
    {nullptr, &SettingsRecord::TitleCol},
    {nullptr, &SettingsRecord::LongDescCol},
    {&SettingsRecord::SizeJust, nullptr},
    {&SettingsRecord::DateJust, nullptr},
    {&SettingsRecord::ArchiveExt, nullptr},
    {&SettingsRecord::CdDrive, nullptr},
    {nullptr, &SettingsRecord::NewOnly},
    {&SettingsRecord::OutDir, nullptr},
    {&SettingsRecord::FlagText, nullptr},
    {nullptr, &SettingsRecord::MakeAllFiles},
    {nullptr, &SettingsRecord::RightMargin},
};
// clang-format on
static_assert(std::size(kFields) == 18, "the settings file has one line per field");

// Reads the fields in order into settings. Each field is stored only once its
// read has succeeded, so at a fault the faulty field and every later one keep
// the values they had before.
Status ReadFields(TextReader& reader, SettingsRecord& settings) {
  for (const Field& field : kFields) {
    if (field.text != nullptr) {
      ASSIGN_OR_RETURN(std::string text, reader.ReadLineItem());
      settings.*field.text = std::move(text);
    } else {
      ASSIGN_OR_RETURN(int16_t number, reader.ReadIntegerItem());
      settings.*field.number = number;
    }
  }
  return Status::Ok();
}

// Each line of the file in order, without its line end: a text field as it
// stands, a number as its integer text. A long field goes from the record to
// line without another copy of it.
template <typename Line>
Status ForEachLine(const SettingsRecord& settings, Line line) {
  for (const Field& field : kFields) {
    if (field.text != nullptr) {
      TRY(line(settings.*field.text));
    } else {
      TRY(line(IntegerText(settings.*field.number)));
    }
  }
  return Status::Ok();
}

Status WriteTo(FileSystem& files, const std::string& path, const SettingsRecord& settings) {
  ASSIGN_OR_RETURN(std::unique_ptr<OutputFile> file,
                   files.OpenWrite(path, WriteMode::kReplaceSynced));
  TRY(ForEachLine(settings, [&](std::string_view line) { return file->WriteLine(line); }));
  return file->Close();
}

}  // namespace

std::string SettingsFileText(const SettingsRecord& settings) {
  std::string text;
  static_cast<void>(ForEachLine(settings, [&](std::string_view line) {
    text += line;
    text += kLineEnd;
    return Status::Ok();
  }));
  return text;
}

void LoadSettings(FileSystem& files, SettingsRecord& settings) {
  // Only the bare name in the current directory counts, and only a plain
  // file: a folder of that name is passed over as if there were no file. A
  // hidden file on this host is a dot-file, which cannot be named
  // ZAMBBS.DAT, so the plain-file test is all the hiding there is.
  if (!files.IsPlainFile(kSettingsFileName)) return;
  Result<std::unique_ptr<InputFile>> file = files.OpenRead(kSettingsFileName);
  if (!file.ok()) return;
  TextReader reader(std::move(file).value());
  // A damaged file is not worth a word: what was read before the fault is
  // kept and the run goes on.
  (void)ReadFields(reader, settings);
}

Status SaveSettings(FileSystem& files, const SettingsRecord& settings) {
  // The file is written beside the old one and renamed over it, so a save
  // that fails half-way leaves the previous settings whole.
  if (WriteTo(files, kSettingsFileName, settings).ok()) return Status::Ok();
  // A read-only file or medium in the current directory sends the settings
  // into the output folder instead; the name is plain concatenation. A write
  // that fails after the open (a full disk) goes there too: the old file was
  // left whole, and the output folder may still have room.
  return WriteTo(files, PathInFolder(settings.OutDir, kSettingsFileName), settings);
}

}  // namespace zambbs
