// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/run_flow.h"

#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "console/outside_text.h"
#include "console/text_channel.h"
#include "console/text_rules.h"
#include "listing/category_table.h"
#include "listing/list_writers.h"
#include "listing/settings_record.h"
#include "run/foreign_layout.h"
#include "run/settings_file.h"
#include "screens/banner.h"
#include "screens/final_screen.h"
#include "screens/layout_screen.h"

namespace zambbs {
namespace {

// The choices of the starting-layout prompt, printed from row 4 so that the
// prompt itself comes to stand on row 15.
constexpr std::string_view kPromptLines[] = {
    "If you have saved a custom configuration file from Quorvanes' KVEX/ZORIN",
    "programs, enter the path and name of your .CFG file below.",
    "",
    "If you want to use the old KVEX/ZORIN settings, which are appropriate for",
    "BBSes that can handle PCBoard format file lists, enter 'D' below.",
    "",
    "If you want to use the RBBS compatible file listings, for BBSes that can",
    "handle RBBS format file lists, enter 'R' below.",
    "",
    "If you aren't certain WHAT you want to do, just press ENTER ...",
    "",
};
constexpr std::string_view kPrompt = "BBS listing file/format => ";

constexpr std::string_view kFarewell1 = "Thanks for using the ZAM BBS Utility Program!";
constexpr std::string_view kFarewell2 =
    "Gripes, comments, feedback, bugs?  See the README file for details.";

void WriteLine(TextChannel& out, std::string_view text) {
  WriteTextItem(out, text);
  EndLine(out);
}

// The fault as one readable line: the message, then the path it concerns,
// at most its start (console/outside_text.h).
std::string FaultLine(std::string_view lead, const Fault& fault) {
  std::string line(lead);
  line += fault.message();
  if (!fault.path.empty()) line += " (" + DosTextForScreen(fault.path) + ")";
  return line;
}

// The prompt's answer decides the starting layout. The comparisons are made
// on the whole upper-cased answer, so " D" or "DR" are paths, not choices.
Status ChooseStartingLayout(Console& console, FileSystem& files, SettingsRecord& settings) {
  console.PlaceCursor(1, 1);
  WriteBanner(console);
  console.PlaceCursor(4, 1);
  for (std::string_view line : kPromptLines) WriteLine(console.channel(), line);
  ASSIGN_OR_RETURN(std::string typed, console.ReadKeyboardLine(kPrompt));
  const std::string answer = UpperAscii(typed);
  if (answer.empty() || answer == "D") return Status::Ok();
  if (answer == "R") {
    settings.LongDescCol = 3;
    settings.ContChar.assign(1, ' ');
    return Status::Ok();
  }
  ImportForeignLayout(console, files, settings, answer);
  return Status::Ok();
}

// The one way a normal run ends: settings saved, the user's colours back and
// the farewell. A save that could be made nowhere is not fatal (the lists, if
// any, are written), but the user is told, so that the next run's layout is
// no surprise.
RunOutcome EndRun(Console& console, FileSystem& files, const SettingsRecord& settings) {
  Status saved = SaveSettings(files, settings);
  // The lists were flushed after their passes; what this flush still carries
  // is the settings file, so its fault is the save's.
  Status flushed = files.FlushAll();
  if (saved.ok() && !flushed.ok()) saved = flushed;

  console.RestoreUserColours();
  TextChannel& out = console.channel();
  EndLine(out);
  WriteLine(out, kFarewell1);
  WriteLine(out, kFarewell2);
  RunOutcome outcome;
  if (!saved.ok()) {
    WriteLine(out, FaultLine("Settings NOT saved: ", saved.fault()));
    outcome.save_failed = true;
  }
  return outcome;
}

// The tally's output folder: a copy of the settings' as they are read,
// then, once the final screen has settled it, the settings' own, which is
// moved into the tally as the run ends, however it ends (a fault unwinding
// through here included). The listings, which may hold a long one more than
// once, do not have it held twice more.
class TallyOutDir {
 public:
  TallyOutDir(SettingsRecord& settings, RunTally* tally) : settings_(settings), tally_(tally) {}
  TallyOutDir(const TallyOutDir&) = delete;
  TallyOutDir& operator=(const TallyOutDir&) = delete;
  ~TallyOutDir() {
    if (settled_) tally_->out_dir = std::move(settings_.OutDir);
  }
  void Read() {
    if (tally_ != nullptr) tally_->out_dir = settings_.OutDir;
  }
  void Settled() {
    if (tally_ == nullptr) return;
    std::string().swap(tally_->out_dir);
    settled_ = true;
  }

 private:
  SettingsRecord& settings_;
  RunTally* tally_;
  bool settled_ = false;
};

// The two configuration screens and the listings. Every way out of them but
// a fault leads on to EndRun; a fault is fatal and skips it.
Status RunScreensAndListings(Console& console, FileSystem& files, SettingsRecord& settings,
                             const CategoryTable& table, RunTally* tally, TallyOutDir& out_dir) {
  ASSIGN_OR_RETURN(ScreenExit layout_exit, RunColumnLayoutScreen(console, settings));
  if (layout_exit == ScreenExit::kQuit) return Status::Ok();
  ASSIGN_OR_RETURN(ScreenExit final_exit, RunFinalOptionsScreen(console, settings));
  out_dir.Settled();
  if (final_exit == ScreenExit::kQuit) return Status::Ok();
  TRY(WriteCategoryLists(console, files, settings, table, tally));
  if (IsOn(settings.MakeAllFiles)) {
    TRY(WriteAllFilesListings(console, files, settings, table, tally));
  }
  return Status::Ok();
}

Result<RunOutcome> RunWholeProgram(Console& console, FileSystem& files, RunTally* tally) {
  const CategoryTable table;
  SettingsRecord settings;
  TallyOutDir out_dir(settings, tally);
  LoadSettings(files, settings);
  out_dir.Read();
  // No file stays open past its own step, so there is nothing to close here.
  console.ClearScreen();
  console.PlaceCursor(1, 1);
  console.SaveUserColours();
  console.SetColours(6, 0, 0);
  console.ClearScreen();

  Status ran = ChooseStartingLayout(console, files, settings);
  if (ran.ok()) ran = RunScreensAndListings(console, files, settings, table, tally, out_dir);
  if (ran.ok()) return EndRun(console, files, settings);
  if (ran.fault().kind != FaultKind::kQuitWithoutSaving) return ran.fault();
  // The user asked to stop at a point that shows nothing of the run (the
  // notice of a terminal too small for the screen): nothing is saved, and
  // a cleared screen leaves nothing in the shell.
  console.RestoreUserColours();
  return RunOutcome{};
}

}  // namespace

Result<RunOutcome> RunProgram(Console& console, FileSystem& files, RunTally* tally) {
  // Memory that cannot be had is a fatal fault like the others: everything
  // the run held is given back on the way out (a temp file is removed, the
  // file it was to replace stays as it was) and nothing is saved.
  try {
    return RunWholeProgram(console, files, tally);
  } catch (const std::bad_alloc&) {
    return Fault{FaultKind::kOutOfMemory, ""};
  }
}

void ShowFatalReport(Console& console, const Fault& fault, std::string_view host_file) {
  // The report stands on a screen in the user's own colours: the host prints
  // it into the shell, where the program's colours would be out of place.
  console.RestoreUserColours();
  TextChannel& out = console.channel();
  EndLine(out);
  WriteLine(out, "zambbs stopped: " + fault.message());
  if (fault.path.empty()) return;
  std::string path = "Path: " + DosTextForScreen(fault.path);
  if (!host_file.empty()) {
    path += " on ";
    path += host_file;
  }
  WriteLine(out, path);
}

}  // namespace zambbs
