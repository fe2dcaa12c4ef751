// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/run/package_readers.h"

#include <regex>
#include <string_view>

namespace zambbs::testing {
namespace {

bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

// An index past the end gives an empty view, where substr alone would throw; a line with only a
// name thus has an empty description.
std::string_view From(std::string_view line, size_t index) {
  return index < line.size() ? line.substr(index) : std::string_view();
}

std::string_view Trim(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

ReadList ReadAsPackage(Rules rules, const std::string& bytes) {
  ReadList list;
  // Only the mfreq rules read this. It starts false, so indented text before the first entry is a
  // fault too.
  bool open = false;  // mfreq: the entry has not been ended by a blank line
  size_t start = 0;
  int number = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      // Recorded before the line is parsed, so it lands on the entry before, even when this last
      // line starts a new one. The line is still read, and start then passes the end and stops the
      // loop.
      list.Fault("the file does not end with a line end");
      end = bytes.size();
    }
    const std::string_view line(bytes.data() + start, end - start);
    start = end + 2;
    const std::string at = "line " + std::to_string(++number) + ": ";

    if (!line.empty() && line[0] != ' ') {
      ReadEntry entry;
      entry.name = std::string(line.substr(0, line.find(' ')));
      if (rules == Rules::kMystic) {
        std::string_view rest = Trim(From(line, entry.name.size()));
        // Goes to the entry itself, since it is not in the list yet and list.Fault() would charge
        // the one before. The text is kept whole: 51 characters give a fault and all 51.
        if (rest.size() > 50) entry.faults.push_back(at + "description cut at 50 characters");
        entry.description = std::string(rest);
      } else {
        entry.description = std::string(From(line, 33));
      }
      if (rules == Rules::kEnigma) {
        static const std::regex size_and_date(R"(^\S+ +[0-9]+( +)[0-9]{2}-[0-9]{2}-[0-9]{2} )");
        std::cmatch match;
        // Group 1 is the blanks between size and date: "A.ZIP 1234 01-02-95 " matches with one
        // blank and is still a fault.
        if (!std::regex_search(line.data(), line.data() + line.size(), match, size_and_date) ||
            match.length(1) < 2) {
          entry.faults.push_back(at + "no size, two blanks and date");
        }
      }
      list.entries.push_back(std::move(entry));
      open = true;
      continue;
    }

    switch (rules) {
      case Rules::kBarContinuation: {
        // Also ensures that bar below is a real index.
        if (IsBlankLine(line)) break;
        size_t bar = line.find_first_not_of(' ');
        if (line[bar] != '|') {
          list.Fault(at + "continuation without '|' lost");
          break;
        }
        if (list.entries.empty()) break;
        // Joined without a separator, so "  | more" adds " more" with its blank.
        list.entries.back().description += From(line, bar + 1);
        ++list.entries.back().cont_lines;
        break;
      }
      case Rules::kEnigma:
        // Any line under 34 characters fails, even an empty one; exactly 34 blanks pass and add no
        // text.
        if (line.size() < 34 || !IsBlankLine(line.substr(0, 34))) {
          list.Fault(at + "continuation not behind 34 blanks lost");
          break;
        }
        if (list.entries.empty()) break;
        list.entries.back().description += From(line, 34);
        ++list.entries.back().cont_lines;
        break;
      case Rules::kMfreq:
        if (IsBlankLine(line)) {
          open = false;
          break;
        }
        if (!open) {
          list.Fault(at + "text after a line of blanks lost");
        } else if (line.find_first_not_of(' ') != 33) {
          list.Fault(at + "continuation text not at column 34 rejected");
        } else if (!list.entries.empty()) {
          list.entries.back().description += From(line, 33);
          ++list.entries.back().cont_lines;
        }
        break;
      case Rules::kMystic: {
        std::string_view text = Trim(line);
        if (text.size() > 50) list.Fault(at + "description cut at 50 characters");
        if (list.entries.empty()) break;
        // Each line is measured alone, before the joining blank is added.
        list.entries.back().description += " " + std::string(text);
        ++list.entries.back().cont_lines;
        break;
      }
    }
  }
  return list;
}

}  // namespace zambbs::testing
