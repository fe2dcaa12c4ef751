#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the hand-made seeds of fuzz_cd_image in corpus/fuzz_cd_image: small
# images of a sample disc of one record per category with the first six
# catalogues, in each framing the target knows (see fuzz_cd_image.cpp).
#
#   tests/fuzz/make_cd_seeds.sh <build dir with make_sample_disc and make_raw_image>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?usage: $0 <build dir>}"
out="${here}/corpus/fuzz_cd_image"
work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT

"${build}/tools/sample_disc/make_sample_disc" "${work}/disc" 1 >/dev/null
# Keep six catalogues, so that the seeds stay small.
(cd "${work}/disc/BBSVEND" && ls | sort | tail -n +7 | xargs rm -f)
printf 'read me\r\n' >"${work}/disc/README.TXT"

mkdir -p "${out}"
for names in plain joliet rockridge; do
  case "${names}" in
    plain) opts=(-rockridge off -joliet off -compliance iso_9660_level=1) ;;
    joliet) opts=(-rockridge off -joliet on) ;;
    rockridge) opts=(-rockridge on -joliet off) ;;
  esac
  xorriso -outdev "${work}/${names}.iso" "${opts[@]}" -padding 0 -map "${work}/disc" / >/dev/null 2>&1
  # Framing 0: the image without its 16-sector system area.
  { printf '\0'; tail -c +32769 "${work}/${names}.iso"; } >"${out}/seed-iso-${names}"
done
"${build}/tools/sample_disc/make_raw_image" "${work}/plain.iso" "${work}/disc.bin"
# Framing 2: the cue sheet, a NUL, the raw image; framing 3: the raw image
# without its first 16 sectors.
{ printf '\2'; cat "${work}/disc.cue"; printf '\0'; cat "${work}/disc.bin"; } >"${out}/seed-cue"
{ printf '\3'; tail -c +$((16 * 2352 + 1)) "${work}/disc.bin"; } >"${out}/seed-bin"
# Framing 1: a Nero image cannot be made here; the plain image as one lets
# the fuzzer start from ISO 9660 data behind a Nero name.
{ printf '\1'; cat "${work}/plain.iso"; } >"${out}/seed-nrg-name"
ls -l "${out}"
