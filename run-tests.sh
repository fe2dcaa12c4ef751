#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds zambbs twice (a normal build and one with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both. Both presets set
# ZAMBBS_WERROR, so a compiler warning fails the build.
set -euo pipefail
cd "$(dirname "$0")"

jobs="$(nproc)"
for preset in default asan; do
  echo "=== ${preset} build ==="
  cmake --preset "${preset}" >/dev/null
  cmake --build --preset "${preset}" -j "${jobs}"
  echo "=== ${preset} tests ==="
  ctest --preset "${preset}" -j "${jobs}"
done
