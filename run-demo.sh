#!/usr/bin/env bash
# Builds zambbs, lays out a scratch folder with the generated sample disc as
# drive D: and an empty C:\TEMP for the lists, and starts the program there.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target zambbs make_sample_disc

demo="${root}/demo"
rm -rf "${demo}"
mkdir -p "${demo}/drives/D" "${demo}/drives/C/TEMP"
"${root}/build/default/tools/sample_disc/make_sample_disc" "${demo}/drives/D"
# The same disc as an image, for drives/D -> sample.iso (needs xorriso).
command -v xorriso >/dev/null && "${root}/tools/sample_disc/make_sample_iso.sh" "${demo}/drives/D" "${demo}/sample.iso"

cd "${demo}"
exec "${root}/build/default/run/zambbs"
