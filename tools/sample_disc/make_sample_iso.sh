#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes an ISO 9660 image of a sample disc, as the shareware CD-ROM is
# pressed: plain ISO 9660 level 1, upper-case 8.3 names with ";1".
#
#   tools/sample_disc/make_sample_iso.sh <disc_dir> <image.iso> [joliet|rockridge]
#
# joliet adds Joliet names, rockridge Rock Ridge names (both keep the case
# of the files). Needs xorriso (apt-get install xorriso).
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 <disc_dir> <image.iso> [joliet|rockridge]" >&2
  exit 2
fi
disc="$1"
image="$2"
case "${3:-plain}" in
  plain) names=(-rockridge off -joliet off -compliance iso_9660_level=1) ;;
  joliet) names=(-rockridge off -joliet on) ;;
  rockridge) names=(-rockridge on -joliet off) ;;
  *) echo "$0: names are joliet or rockridge, not $3" >&2; exit 2 ;;
esac
command -v xorriso >/dev/null || { echo "$0: xorriso is needed (apt-get install xorriso)" >&2; exit 1; }
[ -d "${disc}" ] || { echo "$0: no disc folder ${disc}" >&2; exit 1; }

rm -f "${image}"
log="$(mktemp)"
trap 'rm -f "${log}"' EXIT
if ! xorriso -outdev "${image}" "${names[@]}" -volid ZAMBBS_SAMPLE -map "${disc}" / >"${log}" 2>&1; then
  cat "${log}" >&2
  exit 1
fi
