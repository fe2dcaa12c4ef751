// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zambbs {
namespace {

using Action = CommandLine::Action;

// The expected result of a reading that goes on to run the program. The action is left at
// CommandLine's own default, and ExpectParsed compares the options only when that action is kRun.
CommandLine Runs(bool batch = false, std::string directory = "",
                 std::vector<DriveOption> drives = {}) {
  CommandLine line;
  line.batch = batch;
  line.directory = directory;
  line.drives = std::move(drives);
  return line;
}

// Takes the line by value and returns it, so the helpers nest: Waits(Quiet(Runs(true)), 60)
// expects batch, quiet and a wait of 60. No seconds stands for a bare --wait, which is a different
// result from --wait=0.
CommandLine Waits(CommandLine line, std::optional<unsigned> seconds = std::nullopt) {
  line.wait = true;
  line.wait_seconds = seconds;
  return line;
}

CommandLine Quiet(CommandLine line) {
  line.quiet = true;
  return line;
}

// For help and version only the action and an unset error are compared, so options read earlier in
// the same line, such as the "w" of "-C w -V", need not be stated.
CommandLine Ends(Action action) {
  CommandLine line;
  line.action = action;
  return line;
}

// The error is the bare complaint; the program name before it and the hint after it are added by
// WrongUsageText.
CommandLine Wrong(std::string error) {
  CommandLine line;
  line.action = Action::kWrongUsage;
  line.error = std::move(error);
  return line;
}

// args holds the words after the program name, so an empty list is a call without arguments.
struct Case {
  std::vector<std::string> args;
  CommandLine expected;
};

// Parses one case and compares it field by field, so that a failure names the field that differs.
void ExpectParsed(const Case& c) {
  std::string shown;
  // The brackets keep an empty word or one with blanks visible: "-C" with an empty folder shows as
  // " [-C] []".
  for (const std::string& arg : c.args) shown += " [" + arg + "]";
  // All cases of a table fail at the same lines below; the trace tells which one it was.
  SCOPED_TRACE("args:" + shown);
  const CommandLine line = ParseCommandLine(c.args);
  EXPECT_EQ(line.action, c.expected.action);
  EXPECT_EQ(line.error, c.expected.error);
  // Tests the expected action, not the parsed one: if a run was expected and something else came
  // back, the option fields are still compared and reported.
  if (c.expected.action != Action::kRun) return;
  EXPECT_EQ(line.batch, c.expected.batch);
  EXPECT_EQ(line.quiet, c.expected.quiet);
  EXPECT_EQ(line.wait, c.expected.wait);
  // Compared as optionals, so an absent number does not equal 0.
  EXPECT_EQ(line.wait_seconds, c.expected.wait_seconds);
  EXPECT_EQ(line.directory, c.expected.directory);
  // The order counts too: drives must come out as they were given, D before C in the case that
  // names both.
  EXPECT_EQ(line.drives, c.expected.drives);
}

// Drive letters are expected in upper case and without their colon, so "d=disc" gives 'D' and
// "E:=../cd" gives 'E'. In a shared word -C takes all that follows it: "-qClists" is quiet with
// the folder "lists", while "-Cq" is the folder "q" and not quiet.
TEST(ParseCommandLine, OptionsAsGnuProgramsTakeThem) {
  const Case cases[] = {
      {{}, Runs()},
      {{"--batch"}, Runs(true)},
      {{"--ba"}, Runs(true)},  // an abbreviation that fits one option
      {{"-C", "lists"}, Runs(false, "lists")},
      {{"-Clists"}, Runs(false, "lists")},
      {{"--directory", "lists"}, Runs(false, "lists")},
      {{"--directory=lists"}, Runs(false, "lists")},
      {{"--dir=/srv/bbs"}, Runs(false, "/srv/bbs")},
      // Each -C is taken from the one before, an absolute one from the root.
      {{"-C", "a", "-C", "b"}, Runs(false, "a/b")},
      {{"-C", "a", "-C", "/b"}, Runs(false, "/b")},
      {{"--drive", "D=/media/cdrom"}, Runs(false, "", {{'D', "/media/cdrom"}})},
      {{"--drive=d=disc"}, Runs(false, "", {{'D', "disc"}})},
      {{"--drive", "E:=../cd"}, Runs(false, "", {{'E', "../cd"}})},
      // Everything after the first "=" is the path.
      {{"--dr", "D=a=b"}, Runs(false, "", {{'D', "a=b"}})},
      {{"--drive", "D=x", "--drive", "c=out"}, Runs(false, "", {{'D', "x"}, {'C', "out"}})},
      {{"-C", "w", "--batch", "--drive", "D=disc", "--"}, Runs(true, "w", {{'D', "disc"}})},
      // An option's argument may itself begin with a dash.
      {{"-C", "--batch"}, Runs(false, "--batch")},
      {{"--batch", "--wait"}, Waits(Runs(true))},
      {{"--wa"}, Waits(Runs())},
      // SECONDS only after "=", as GNU programs take an optional argument;
      // the last --wait given counts.
      {{"--wait=2"}, Waits(Runs(), 2)},
      {{"--wa=0"}, Waits(Runs(), 0)},
      {{"--wait=999999999"}, Waits(Runs(), 999999999)},
      {{"--wait=5", "--wait"}, Waits(Runs())},
      {{"--wait", "--wait=7"}, Waits(Runs(), 7)},
      {{"-q", "--batch"}, Quiet(Runs(true))},
      {{"--quiet"}, Quiet(Runs())},
      {{"--qu", "--batch", "--wait=60"}, Waits(Quiet(Runs(true)), 60)},
      // Short options share a word, -C last with its folder.
      {{"-qq"}, Quiet(Runs())},
      {{"-qC", "lists"}, Quiet(Runs(false, "lists"))},
      {{"-qClists"}, Quiet(Runs(false, "lists"))},
      {{"-Cq"}, Runs(false, "q")},
  };
  // EXPECT failures do not end the test, so one wrong case does not hide the ones after it.
  for (const Case& c : cases) ExpectParsed(c);
}

// Words are read from left to right and the first one that settles the outcome wins: "--version"
// before "--bogus" gives the version, the other order gives the complaint.
TEST(ParseCommandLine, HelpAndVersionEndTheReadingAtOnce) {
  const Case cases[] = {
      {{"--help"}, Ends(Action::kHelp)},
      {{"--he"}, Ends(Action::kHelp)},
      {{"--version"}, Ends(Action::kVersion)},
      {{"--batch", "--version", "--bogus"}, Ends(Action::kVersion)},
      {{"--help", "--version"}, Ends(Action::kHelp)},
      // The short forms, alone or after other options.
      {{"-h"}, Ends(Action::kHelp)},
      {{"-V"}, Ends(Action::kVersion)},
      {{"-C", "w", "-V", "-x"}, Ends(Action::kVersion)},
      {{"-hV"}, Ends(Action::kHelp)},
      {{"-qV"}, Ends(Action::kVersion)},
      // A fault before them wins.
      {{"--bogus", "--help"}, Wrong("unrecognized option '--bogus'")},
  };
  for (const Case& c : cases) ExpectParsed(c);
}

TEST(ParseCommandLine, WrongOptionsAndArgumentsAreOneLineEach) {
  // The literal with \x9b is split before "2J" because a hex escape takes every hex digit that
  // follows it; unsplit, the 2 would become part of the escape. The same holds for the expected
  // text only by way of matching layout, since its backslashes are doubled.
  const Case cases[] = {
      {{"--bogus"}, Wrong("unrecognized option '--bogus'")},
      {{"-x"}, Wrong("invalid option -- 'x'")},
      {{"-b"}, Wrong("invalid option -- 'b'")},
      {{"-qx"}, Wrong("invalid option -- 'x'")},
      {{"--quiet=yes"}, Wrong("option '--quiet' doesn't allow an argument")},
      // The next word is no SECONDS, but an operand.
      {{"--wait", "2"}, Wrong("extra operand '2'")},
      {{"--wait="}, Wrong("invalid time '' (use --wait=SECONDS)")},
      {{"--wait=-1"}, Wrong("invalid time '-1' (use --wait=SECONDS)")},
      {{"--wait=2s"}, Wrong("invalid time '2s' (use --wait=SECONDS)")},
      {{"--wait=1000000000"}, Wrong("invalid time '1000000000' (use --wait=SECONDS)")},
      {{"-"}, Wrong("extra operand '-'")},
      {{"lists"}, Wrong("extra operand 'lists'")},
      {{"--", "--batch"}, Wrong("extra operand '--batch'")},
      {{"--d", "x"}, Wrong("option '--d' is ambiguous; possibilities: '--directory' '--drive'")},
      {{"-C"}, Wrong("option requires an argument -- 'C'")},
      {{"--directory"}, Wrong("option '--directory' requires an argument")},
      {{"--dri"}, Wrong("option '--drive' requires an argument")},
      {{"--batch=yes"}, Wrong("option '--batch' doesn't allow an argument")},
      {{"-C", ""}, Wrong("the directory name is empty")},
      {{"--directory="}, Wrong("the directory name is empty")},
      {{"--drive", "D"}, Wrong("invalid drive 'D' (use --drive X=PATH)")},
      {{"--drive", "D="}, Wrong("invalid drive 'D=' (use --drive X=PATH)")},
      {{"--drive", "1=x"}, Wrong("invalid drive '1=x' (use --drive X=PATH)")},
      {{"--drive", "DE=x"}, Wrong("invalid drive 'DE=x' (use --drive X=PATH)")},
      {{"--drive", "D=a", "--drive", "d=b"}, Wrong("drive D: is given twice")},
      // What the user typed is echoed, its control bytes made visible.
      {{"--x\x1b[2J"}, Wrong("unrecognized option '--x\\x1b[2J'")},
      {{"a\nb"}, Wrong("extra operand 'a\\x0ab'")},
      // C1 controls too, raw and in UTF-8; valid UTF-8 stays; a long
      // argument is echoed by its first 200 bytes.
      {{"a\x9b"
        "2J\xc2\x9b\xc3\xa9"},
       Wrong("extra operand 'a\\x9b"
             "2J\\xc2\\x9b\xc3\xa9'")},
      {{std::string(1000, 'x')}, Wrong("extra operand '" + std::string(200, 'x') + "...'")},
  };
  for (const Case& c : cases) ExpectParsed(c);
}

TEST(CommandLineTexts, ComplaintHelpAndVersion) {
  EXPECT_EQ(WrongUsageText("invalid option -- 'x'"),
            "zambbs: invalid option -- 'x'\nTry 'zambbs --help'.\n");
  // Name and version, then the copyright, the licence and the warranty in
  // the words GNU programs use.
  const std::string version = VersionText();
  // With position 0, rfind can match only at the very start, so this is a test for a prefix.
  EXPECT_EQ(version.rfind("zambbs ", 0), 0u);
  EXPECT_NE(version.find("\nCopyright (C) 2026-2027 The zambbs developers.\n"
                         "License GPLv3+: GNU GPL version 3 or later "
                         "<https://gnu.org/licenses/gpl.html>.\n"
                         "This is free software: you are free to change and redistribute it.\n"
                         "There is NO WARRANTY, to the extent permitted by law.\n"),
            std::string::npos)
      << version;
  const std::string help = HelpText();
  EXPECT_EQ(help.rfind("Usage: zambbs [OPTION]...\n", 0), 0u);
  for (const char* option : {"--batch", "--directory=DIR", "--drive=X=PATH", "-q, --quiet",
                             "--wait[=SECONDS]", "-h, --help", "-V, --version"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  // Every line fits an 80-column terminal.
  size_t start = 0;
  // Each turn measures one line without its line feed, then starts the next just behind it. An
  // empty line measures 0, and the limit of 79 leaves the last column free.
  for (size_t end = help.find('\n'); end != std::string::npos; end = help.find('\n', start)) {
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
}  // namespace zambbs
