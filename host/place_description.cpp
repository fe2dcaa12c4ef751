// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/place_description.h"

#include "console/outside_text.h"

namespace zambbs::host {

namespace {

std::string Dos(std::string_view text) { return DosTextForMessage(text); }

}  // namespace

std::string PlaceHintLine(const PlaceOnHost& facts) {
  using Kind = PlaceOnHost::Kind;
  // Escaped once here, so every case below can put the host path into its line as it is.
  const std::string host = HostTextForMessage(facts.host);
  switch (facts.kind) {
    case Kind::kNothing:
      return "";
    case Kind::kDriveMissing: {
      const std::string letter(1, facts.drive);
      // DescribePlace sets host to the drive's own path when one was given, otherwise to the
      // current directory, under which the drives folder is looked for. For drive D in /home/x the
      // latter reads "drives/D in /home/x".
      const std::string where = facts.drive_given ? host : "drives/" + letter + " in " + host;
      return "drive " + letter + ": is " + where +
             (facts.drive_link_broken ? ", a link that leads nowhere" : ", which does not exist") +
             ": make it a folder, a link to the disc or image, or give --drive " + letter + "=PATH";
    }
    case Kind::kMissing:
      return Dos(facts.place) + " is " + host + ", which does not exist";
    // The place is the whole output folder as the run has it, even though the fault was on a path
    // inside it.
    case Kind::kOutDirMissing:
      return "the output folder " + Dos(facts.place) + " is " + host +
             ", which does not exist: make it, or choose another on the options screen";
    case Kind::kNoFolder:
      return Dos(facts.place) + " is " + host + ", which is no folder";
    // Nothing was found missing on the way, or the fault was not about a missing place; the line
    // then only says where the path leads.
    case Kind::kIs:
      return Dos(facts.place) + " is " + host;
  }
  return "";
}

std::string DescribeOnHost(const PosixFileSystem& files, std::string_view path,
                           std::string_view out_dir, bool not_found) {
  return PlaceHintLine(files.DescribePlace(path, out_dir, not_found));
}

}  // namespace zambbs::host
