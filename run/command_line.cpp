// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/command_line.h"

#include <optional>
#include <string_view>

#include "console/outside_text.h"
#include "run/version.h"

namespace zambbs {
namespace {

// Reads the argument words from left to right into one CommandLine value, and builds the usage,
// help and version texts. An option word is reduced to an OptionId and an optional argument, which
// Apply then checks and stores; the short letters q, h and V set their fields directly instead.
// Long names are first resolved through a table that also accepts abbreviations. Reading ends at
// the first fault, with its complaint in the error field, or at a request for help or version, so
// the words after that point are not looked at.
enum class OptionId { kBatch, kDirectory, kDrive, kHelp, kQuiet, kVersion, kWait };

// An optional argument is only taken after "=", as getopt_long takes it: the
// next word is never one.
enum class Argument { kNone, kRequired, kOptional };

// One row of the option table; the name is kept without its two dashes, so messages add them back.
struct LongOption {
  std::string_view name;
  OptionId id;
  Argument argument;
};

// Row order shows only in the list of an ambiguous abbreviation. A new name can make a short form
// ambiguous that worked before: today "--di" finds directory, while "--d" fits both directory and
// drive.
constexpr LongOption kLongOptions[] = {
    {"batch", OptionId::kBatch, Argument::kNone},
    {"directory", OptionId::kDirectory, Argument::kRequired},
    {"drive", OptionId::kDrive, Argument::kRequired},
    {"help", OptionId::kHelp, Argument::kNone},
    {"quiet", OptionId::kQuiet, Argument::kNone},
    {"version", OptionId::kVersion, Argument::kNone},
    {"wait", OptionId::kWait, Argument::kOptional},
};

// The longest wait --wait=SECONDS takes: nine digits, some 31 years.
constexpr unsigned kLongestWait = 999'999'999;

// Arguments are host text, echoed in the complaints by the rule of every
// message (console/outside_text.h): no control byte reaches the terminal.
std::string Shown(std::string_view text) { return HostTextForMessage(text); }

// Built by appending: g++ 12 at -O3 warns (-Wrestrict) without cause on
// a string literal added to a temporary string.
std::string Quoted(std::string_view text) {
  std::string quoted(1, '\'');
  quoted += Shown(text);
  quoted += '\'';
  return quoted;
}

// An exact name first, then the one long option the name abbreviates, as
// getopt_long finds it. Nothing, with the complaint set, when there is none
// or the abbreviation fits several.
const LongOption* FindLongOption(std::string_view name, std::string& error) {
  // The exact pass comes first so that a name which is also the start of a longer one would still
  // be found, not called ambiguous.
  for (const LongOption& option : kLongOptions) {
    if (option.name == name) return &option;
  }
  const LongOption* found = nullptr;
  int matches = 0;
  std::string candidates;
  for (const LongOption& option : kLongOptions) {
    // substr stops at the end of the option's name, so a longer typed name simply compares
    // unequal. An empty name, as in "--=x", is the start of every row and ends as ambiguous.
    if (option.name.substr(0, name.size()) != name) continue;
    candidates += " '--" + std::string(option.name) + "'";
    found = &option;
    ++matches;
  }
  if (matches == 0) {
    error = "unrecognized option " + Quoted("--" + std::string(name));
    return nullptr;
  }
  if (matches > 1) {
    error =
        "option " + Quoted("--" + std::string(name)) + " is ambiguous; possibilities:" + candidates;
    return nullptr;
  }
  // The pointer is into the constant table, so it stays valid for the caller.
  return found;
}

// "X=PATH" or "X:=PATH", X a letter of either case, PATH not empty.
std::optional<DriveOption> ParseDrive(std::string_view text) {
  // The shortest valid form, "X=P", has three characters; the check also covers the fixed indexes
  // below.
  if (text.size() < 3) return std::nullopt;
  char letter = text[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  // For "d=/cd" the equals sign must be at index 1, for "d:=/cd" at index 2. Any later one belongs
  // to the path.
  size_t equals = text[1] == ':' ? 2 : 1;
  // "D:=" has size 3, not more than 2 + 1, so an empty path is refused here.
  if (text.size() <= equals + 1 || text[equals] != '=') return std::nullopt;
  return DriveOption{letter, std::string(text.substr(equals + 1))};
}

// SECONDS of --wait=SECONDS: decimal digits only, up to kLongestWait.
std::optional<unsigned> ParseSeconds(std::string_view text) {
  // Nine digits keep the sum below the limit of a 32-bit unsigned, so it cannot overflow. Leading
  // zeros count too: "0000000005" is refused for its ten characters.
  if (text.empty() || text.size() > 9) return std::nullopt;
  unsigned seconds = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // For "45" the value goes from 0 to 4, then to 4 * 10 + 5 = 45.
    seconds = seconds * 10 + static_cast<unsigned>(c - '0');
  }
  static_assert(kLongestWait == 999'999'999, "nine digits are the longest wait");
  return seconds;
}

// Stores one option with its argument (absent for an optional one not
// given); false, with the complaint set, when the argument will not do.
bool Apply(OptionId id, const std::optional<std::string>& supplied, CommandLine& line) {
  // An absent argument and an empty one look alike from here on, so the wait case tests supplied
  // itself.
  const std::string argument = supplied.value_or("");
  switch (id) {
    case OptionId::kBatch:
      line.batch = true;
      return true;
    case OptionId::kDirectory:
      if (argument.empty()) {
        line.error = "the directory name is empty";
        return false;
      }
      // The path operator joins a relative argument to what is there and lets an absolute one
      // replace it: "a" then "b" gives a/b, and "/c" after that gives /c.
      line.directory /= argument;
      return true;
    case OptionId::kDrive: {
      std::optional<DriveOption> drive = ParseDrive(argument);
      if (!drive) {
        line.error = "invalid drive " + Quoted(argument) + " (use --drive X=PATH)";
        return false;
      }
      // ParseDrive has already made the letter upper case, so "d=x" and "D=y" clash here.
      for (const DriveOption& given : line.drives) {
        if (given.letter == drive->letter) {
          line.error = "drive " + std::string(1, drive->letter) + ": is given twice";
          return false;
        }
      }
      line.drives.push_back(*drive);
      return true;
    }
    case OptionId::kQuiet:
      line.quiet = true;
      return true;
    case OptionId::kWait:
      line.wait = true;
      // The last --wait decides: "--wait=5 --wait" ends with no limit.
      line.wait_seconds.reset();
      if (supplied) {
        line.wait_seconds = ParseSeconds(*supplied);
        // This tests whether a number was read, not its value, so "--wait=0" is accepted while
        // "--wait=" is refused.
        if (!line.wait_seconds) {
          line.error = "invalid time " + Quoted(*supplied) + " (use --wait=SECONDS)";
          return false;
        }
      }
      return true;
    case OptionId::kHelp:
      line.action = CommandLine::Action::kHelp;
      return true;
    case OptionId::kVersion:
      line.action = CommandLine::Action::kVersion;
      return true;
  }
  return true;
}

// Marks the result as wrong usage and keeps the rest; the error field must be set before the call.
CommandLine WrongUsage(CommandLine line) {
  line.action = CommandLine::Action::kWrongUsage;
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool options_end = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" counts as an operand, and so does each word after "--", even one that looks like
    // an option.
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      // The program takes no operands.
      line.error = "extra operand " + Quoted(arg);
      return WrongUsage(std::move(line));
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }

    OptionId id{};
    std::optional<std::string> argument;
    if (arg[1] == '-') {
      std::string_view body = std::string_view(arg).substr(2);
      size_t equals = body.find('=');
      // Without an equals sign the position is npos, and substr then takes the whole body.
      std::string_view name = body.substr(0, equals);
      const LongOption* option = FindLongOption(name, line.error);
      if (option == nullptr) return WrongUsage(std::move(line));
      // Complaints show the full name even when an abbreviation was typed.
      const std::string shown_name = Quoted("--" + std::string(option->name));
      if (option->argument == Argument::kNone && equals != std::string_view::npos) {
        line.error = "option " + shown_name + " doesn't allow an argument";
        return WrongUsage(std::move(line));
      }
      // In "--wait 5" nothing is taken here, so the 5 is met next as an extra operand.
      if (option->argument == Argument::kOptional && equals != std::string_view::npos) {
        argument = std::string(body.substr(equals + 1));
      } else if (option->argument == Argument::kRequired) {
        if (equals != std::string_view::npos) {
          // Only the first equals sign splits the word: "--drive=X=PATH" leaves "X=PATH" as the
          // argument.
          argument = std::string(body.substr(equals + 1));
        } else if (i + 1 < args.size()) {
          // The next word is taken whatever it looks like, so "--directory --batch" names a folder
          // called "--batch". Advancing i keeps the loop from reading it again.
          argument = args[++i];
        } else {
          line.error = "option " + shown_name + " requires an argument";
          return WrongUsage(std::move(line));
        }
      }
      id = option->id;
    } else {
      // Short options, several to a word as getopt takes them: -q is a
      // switch; -h and -V end the reading as their long forms do; -C DIR or
      // -CDIR takes the rest of the word or the next one.
      size_t at = 1;
      while (at < arg.size() && arg[at] == 'q') {
        line.quiet = true;
        ++at;
      }
      // The word held nothing but q switches, so there is no option left to apply.
      if (at == arg.size()) continue;
      const char letter = arg[at];
      if (letter == 'h' || letter == 'V') {
        // Letters after h or V are not read, while a q before them has already taken effect.
        line.action = letter == 'h' ? CommandLine::Action::kHelp : CommandLine::Action::kVersion;
        return line;
      }
      if (letter != 'C') {
        line.error = "invalid option -- " + Quoted(std::string_view(arg).substr(at, 1));
        return WrongUsage(std::move(line));
      }
      // The rest of the word is taken as it stands: "-C=dir" gives "=dir", unlike the long form.
      if (arg.size() > at + 1) {
        argument = arg.substr(at + 1);
      } else if (i + 1 < args.size()) {
        argument = args[++i];
      } else {
        line.error = "option requires an argument -- 'C'";
        return WrongUsage(std::move(line));
      }
      id = OptionId::kDirectory;
    }
    if (!Apply(id, argument, line)) return WrongUsage(std::move(line));
    // Apply changes the action only for help and version, so this is where their long forms end
    // the reading.
    if (line.action != CommandLine::Action::kRun) return line;
  }
  return line;
}

std::string WrongUsageText(const std::string& error) {
  return "zambbs: " + error + "\nTry 'zambbs --help'.\n";
}

// The option lines are written by hand and not drawn from kLongOptions, so a change to the table
// needs one here as well.
std::string HelpText() {
  return "Usage: zambbs [OPTION]...\n"
         "Write BBS file lists from the catalogues of a shareware CD-ROM, in the columns\n"
         "designed on screen. Settings are kept in ZAMBBS.DAT in the current directory;\n"
         "drive X: is the folder drives/X there.\n"
         "\n"
         "  -C, --directory=DIR  run in DIR, as if started there\n"
         "      --drive=X=PATH   take PATH (relative to where zambbs was started) as\n"
         "                         drive X: instead of drives/X; once for each letter\n"
         "      --batch          run with the saved settings and no questions, as the\n"
         "                         keys ENTER, ENTER, ENTER would; stdin is not read\n"
         "  -q, --quiet          write nothing on stdout or stderr when all goes well,\n"
         "                         unless stdout is a terminal; faults go to stderr\n"
         "      --wait[=SECONDS]  wait while another zambbs runs in the folder (for\n"
         "                         SECONDS at most), instead of ending at once with\n"
         "                         exit status 1\n"
         "  -h, --help           display this help and exit\n"
         "  -V, --version        output version information and exit\n"
         "\n"
         "When stdin is not a terminal, each byte of it is a key. When stdout is not a\n"
         "terminal, the final screen is written to it without its blank rows below,\n"
         "then one line with the date and time, the lists and entries written and the\n"
         "output folder.\n"
         "\n"
         "Layouts for the list importers of BBS packages are shipped with zambbs: type\n"
         "a name such as enigma.cfg at the starting prompt.\n"
         "\n"
         "With a terminal on stdin, TERM must name a terminal that can address its\n"
         "cursor. NO_COLOR set (to anything) draws the screens without colours.\n"
         "\n"
         "Exit status: 0 after a normal run, 1 after a fatal error (also reported on\n"
         "stderr), when the final screen could not be written, or when another zambbs\n"
         "runs in the folder (still, after the SECONDS of --wait); 2 for a wrong option\n"
         "or argument, or a TERM that cannot show the screen.\n"
         "\n"
         "Nightly lists from cron, mailed only when they fail:\n"
         "  zambbs -C ~/bbslists --batch --quiet\n"
         "Full documentation: man zambbs\n";
}

std::string VersionText() {
  std::string text = "zambbs ";
  text += kProgramVersion;
  text +=
      "\n"
      "Copyright (C) 2026-2027 The zambbs developers.\n"
      "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
      "This is free software: you are free to change and redistribute it.\n"
      "There is NO WARRANTY, to the extent permitted by law.\n";
  return text;
}

}  // namespace zambbs
