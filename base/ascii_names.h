// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ASCII case and the one rule by which a name finds its entry, in a folder
// on the host as on a disc: the exact name first, then the entries equal to
// it without regard to ASCII case, the least of them in byte order, so the
// choice among names that differ only by case is the same whatever order a
// folder lists them in.

#include <optional>
#include <string>
#include <string_view>

namespace zambbs {

// Only A to Z and a to z change case; every other byte stays.
constexpr char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

inline std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperAscii(c);
  return upper;
}

inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// The entry of [first, last) whose name (name_of(entry), a string_view)
// the wanted name finds, by the rule above; last when none does.
template <typename Iterator, typename NameOf>
Iterator MatchName(Iterator first, Iterator last, std::string_view wanted, NameOf name_of) {
  Iterator best = last;
  for (Iterator it = first; it != last; ++it) {
    const std::string_view name = name_of(*it);
    if (name == wanted) return it;
    if (EqualsIgnoringAsciiCase(name, wanted) && (best == last || name < name_of(*best))) best = it;
  }
  return best;
}

}  // namespace zambbs
