#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds zambbs, lays out a scratch folder demo/ with the generated sample
# disc as drive D: and an empty C:\TEMP for the lists, and starts the program
# there. It works from any folder, also started through a symlink (the
# source tree is where the script itself is). The demo's settings
# (demo/ZAMBBS.DAT) are kept from run to run, and the sample disc is made
# only when it is missing.
# Arguments are handed on to zambbs (./run-demo.sh --batch, for example).
set -euo pipefail
root="$(dirname "$(readlink -f "$0")")"
cd "${root}"

# Build messages go to stderr, so that stdout holds only what zambbs writes.
# make_raw_image is built too, for the .bin/.cue and .nrg images the README
# makes from demo/sample.iso.
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target zambbs make_sample_disc make_raw_image >&2

demo="${root}/demo"
mkdir -p "${demo}/drives/C/TEMP"
if [[ ! -d "${demo}/drives/D/BBSVEND" ]]; then
  # Made beside its place and moved there whole, so that an interrupted run
  # leaves no half a disc behind.
  rm -rf "${demo}/drives/D" "${demo}/drives/D.new"
  mkdir -p "${demo}/drives/D.new"
  "${root}/build/default/tools/sample_disc/make_sample_disc" "${demo}/drives/D.new"
  mv "${demo}/drives/D.new" "${demo}/drives/D"
fi
# The same disc as an image, for drives/D -> sample.iso (needs xorriso).
[[ -e "${demo}/sample.iso" ]] || ! command -v xorriso >/dev/null || "${root}/tools/sample_disc/make_sample_iso.sh" "${demo}/drives/D" "${demo}/sample.iso"

cd "${demo}"
exec "${root}/build/default/run/zambbs" "$@"
