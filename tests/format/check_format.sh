#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a C++ source of the tree differs from what clang-format makes of
# it with the tree's .clang-format, and names each such file. Only C++ is
# given to clang-format, which would take any other file for C++: the CMake
# files have a check of their own (check_cmake_files.sh).
#   check_format.sh SOURCE_DIR [CLANG_FORMAT]
set -euo pipefail
src="$1"
clang_format="${2:-clang-format}"
cd "$src"

# The files git knows of, or, outside a clone, the same kinds found by name.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard \
    '*.cpp' '*.h' '*.h.in' | grep -v '^tests/fuzz/corpus/')
else
  mapfile -t files < <(find . -path ./build -prune -o -path ./tests/fuzz/corpus -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.h.in' \) -print | sed 's|^\./||')
fi

bad=0
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  if ! "$clang_format" --style=file --dry-run --Werror "$f" >/dev/null 2>&1; then
    echo "not formatted: $f (clang-format -i $f)"
    bad=1
  fi
done
echo "${#files[@]} files checked"
exit "$bad"
