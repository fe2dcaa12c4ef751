// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/foreign_layout.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/text_channel.h"
#include "console/text_reader.h"

namespace zambbs {
namespace {

constexpr const char* kBadFileLine =
    "Either the path given is incorrect, or the file is not a valid CFG file.";
constexpr const char* kResettingLine = "Resetting defaults ... ";

// The other tools write their flags as the words Y and N. The comparison is
// exact on purpose: any other word, "y" included, leaves the flag as it was.
// Only a word of one letter can be either, so no longer one is kept.
constexpr size_t kLongestFlagWord = 1;
void ApplyYesNo(const std::string& item, int16_t& flag) {
  if (item == "Y") flag = 1;
  if (item == "N") flag = 0;
}

// Items 1 to 21 in the order the other tools write them. Each field is stored
// as soon as its item is read; a fault leaves the rest unread, and the caller
// then resets everything anyway.
Status ReadItems(TextReader& reader, SettingsRecord& s) {
  auto text = [&reader](std::string& field) -> Status {
    ASSIGN_OR_RETURN(field, reader.ReadTextItem());
    return Status::Ok();
  };
  auto number = [&reader](int16_t& field) -> Status {
    ASSIGN_OR_RETURN(field, reader.ReadIntegerItem());
    return Status::Ok();
  };
  auto yes_no = [&reader](int16_t& flag) -> Status {
    std::string item;
    ASSIGN_OR_RETURN(const bool whole, reader.ReadTextItemUpTo(kLongestFlagWord, item));
    if (whole) ApplyYesNo(item, flag);
    return Status::Ok();
  };
  // Items 15, 18 and 19 mean something only to the other tools; they are read
  // as text so that numbers and words alike are passed over, and nothing of
  // them is kept.
  auto ignored = [&reader]() -> Status {
    std::string nothing;
    return reader.ReadTextItemUpTo(0, nothing).status();
  };

  TRY(text(s.ListExt));         // 1
  TRY(text(s.ContChar));        // 2
  TRY(yes_no(s.BlankBetween));  // 3
  TRY(number(s.NameCol));       // 4
  TRY(number(s.SizeCol));       // 5
  TRY(number(s.DateCol));       // 6
  TRY(number(s.ShortDescCol));  // 7
  TRY(number(s.TitleCol));      // 8
  TRY(number(s.LongDescCol));   // 9
  TRY(text(s.SizeJust));        // 10
  TRY(text(s.DateJust));        // 11
  TRY(text(s.ArchiveExt));      // 12
  // The drive is kept as written: a bare letter stays without a colon.
  TRY(text(s.CdDrive));         // 13
  TRY(yes_no(s.NewOnly));       // 14
  TRY(ignored());               // 15
  TRY(text(s.OutDir));          // 16
  TRY(text(s.FlagText));        // 17
  TRY(ignored());               // 18
  TRY(ignored());               // 19
  TRY(yes_no(s.MakeAllFiles));  // 20
  TRY(number(s.RightMargin));   // 21
  return Status::Ok();
}

// A bare file name: no drive and no folder.
bool IsBareName(std::string_view path) {
  return !path.empty() && path.find_first_of("\\/:") == std::string_view::npos;
}

// The file the answer names; a bare name that is no file here is then looked
// for among the layouts shipped with the program, also with ".CFG" added
// when it has no extension. The first fault stands when none is found.
Result<std::unique_ptr<InputFile>> OpenLayoutFile(FileSystem& files, const std::string& path) {
  Result<std::unique_ptr<InputFile>> file = files.OpenRead(path);
  if (file.ok() || !IsBareName(path) || files.IsPlainFile(path)) return file;
  if (Result<std::unique_ptr<InputFile>> shipped = files.OpenShippedLayout(path); shipped.ok()) {
    return shipped;
  }
  if (path.find('.') == std::string::npos) {
    if (Result<std::unique_ptr<InputFile>> shipped = files.OpenShippedLayout(path + ".CFG");
        shipped.ok()) {
      return shipped;
    }
  }
  return file;
}

Status Import(FileSystem& files, SettingsRecord& settings, const std::string& path) {
  ASSIGN_OR_RETURN(std::unique_ptr<InputFile> file, OpenLayoutFile(files, path));
  TextReader reader(std::move(file));
  return ReadItems(reader, settings);
}

}  // namespace

void ImportForeignLayout(Console& console, FileSystem& files, SettingsRecord& settings,
                         const std::string& path) {
  if (Import(files, settings, path).ok()) return;
  // Whatever went wrong, the user gets the same two lines below the prompt
  // and a clean start from the defaults; the layout screen that follows at
  // once clears the lines away.
  console.Beep();
  TextChannel& out = console.channel();
  WriteTextItem(out, kBadFileLine);
  EndLine(out);
  WriteTextItem(out, kResettingLine);
  EndLine(out);
  ResetOutputOptions(settings);
  ResetLayout(settings);
}

}  // namespace zambbs
