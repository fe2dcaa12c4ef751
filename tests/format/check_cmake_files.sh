#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a CMake file of the tree is not in the tree's CMake form, and
# names each fault. The C++ formatter makes CMake into nonsense that still
# runs (a comment "# SPDX-License-Identifier: ..." becomes the directive-like
# "#SPDX - License - Identifier : ...", a command is indented as a
# continuation of the one before), so this looks for what it leaves:
#   - the first line is the licence line, as written;
#   - a comment is a hash and a space, or a lone hash;
#   - a command starts two columns in for each block (if, foreach, function,
#     ...) it stands in; the lines inside its parentheses are free.
#   check_cmake_files.sh SOURCE_DIR
set -euo pipefail
src="$1"
cd "$src"

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard \
    'CMakeLists.txt' '*/CMakeLists.txt' '*.cmake' '*.cmake.in')
else
  mapfile -t files < <(find . -path ./build -prune -o -type f \
    \( -name CMakeLists.txt -o -name '*.cmake' -o -name '*.cmake.in' \) -print | sed 's|^\./||')
fi

bad=0
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  if ! awk -v file="$f" '
    function fault(what) { printf "%s:%d: %s\n", file, FNR, what; faults++ }
    FNR == 1 && $0 != "# SPDX-License-Identifier: GPL-3.0-or-later" {
      fault("the first line is not \"# SPDX-License-Identifier: GPL-3.0-or-later\"")
    }
    {
      line = $0
      if (depth == 0 && quoted == 0) {
        match(line, /^ */)
        indent = RLENGTH
        rest = substr(line, indent + 1)
        if (rest != "" && substr(rest, 1, 1) != "#") {
          name = tolower(rest)
          sub(/[ (].*/, "", name)
          expected = blocks
          if (name ~ /^(else|elseif|endif|endforeach|endwhile|endfunction|endmacro|endblock)$/) {
            expected = blocks - 1
          }
          if (indent != 2 * expected) {
            fault("\"" name "\" is indented " indent " columns, not " 2 * expected)
          }
          if (name ~ /^(if|foreach|while|function|macro|block)$/) blocks++
          if (name ~ /^(endif|endforeach|endwhile|endfunction|endmacro|endblock)$/) blocks--
        }
      }
      # Parentheses and quotes, up to a comment; a comment line is checked
      # for its space.
      for (i = 1; i <= length(line); i++) {
        c = substr(line, i, 1)
        if (quoted) {
          if (c == "\\") i++
          else if (c == "\"") quoted = 0
          continue
        }
        if (c == "\"") quoted = 1
        else if (c == "(") depth++
        else if (c == ")") depth--
        else if (c == "#") {
          after = substr(line, i + 1, 1)
          if (after != "" && after != " " && after != "[") fault("a comment without a space after its hash")
          break
        }
      }
    }
    END { exit faults > 0 }
  ' "$f"; then
    bad=1
  fi
done
echo "${#files[@]} CMake files checked"
exit "$bad"
