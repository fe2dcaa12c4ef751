#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Whole runs from CD images against the same runs from a folder.
#
#   bench/run_image_bench.sh [--skip-largest] [--runs N] [--no-readme]
#
# Builds Release into build/bench-image, generates the sample discs of
# bench/run_bench.sh (about 1k, 10k and 100k records and the largest the
# format allows, 39 catalogues of 32,767 records; --skip-largest or
# ZAMBBS_BENCH_SKIP_LARGEST=1 leaves it out, as does too little room on the
# disk), makes of each an ISO 9660 image (plain level 1, as the discs are
# pressed) and the raw .bin/.cue pair of that image, and times the complete
# scripted run (ENTER, ENTER, ENTER; default settings, so the ALLFILES
# listings are made and every catalogue is read twice) with drives/D linked
# to the folder, to the .iso and to the .cue, in turn, N times (default 5,
# ZAMBBS_BENCH_RUNS). Everything runs warm: the disc, the image and the raw
# image are read once before. Each image run's time is divided by that of
# the folder run just before it; the table shows the medians of the times
# and of these ratios, and the largest peak RSS of each kind of run. It
# checks too that each image run wrote the folder run's 41 files, byte for
# byte. The table goes to stdout and into bench/README.md between its
# image-results markers.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${root}/build/bench-image"
runs="${ZAMBBS_BENCH_RUNS:-5}"
skip_largest="${ZAMBBS_BENCH_SKIP_LARGEST:-0}"
update_readme=1
while [ $# -gt 0 ]; do
  case "$1" in
    --skip-largest) skip_largest=1 ;;
    --runs) runs="$2"; shift ;;
    --no-readme) update_readme=0 ;;
    *) echo "usage: $0 [--skip-largest] [--runs N] [--no-readme]" >&2; exit 2 ;;
  esac
  shift
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed for the peak RSS (apt-get install time)" >&2; exit 1; }
command -v xorriso >/dev/null || { echo "xorriso is needed (apt-get install xorriso)" >&2; exit 1; }

echo "=== building Release in ${build}" >&2
# The bench preset (Release), in a build folder of its own.
(cd "${root}" && cmake --preset bench -B "${build}" >/dev/null)
cmake --build "${build}" -j 6 --target zambbs make_sample_disc make_raw_image >/dev/null
zambbs="${build}/run/zambbs"
tools="${build}/tools/sample_disc"

sizes=("1k 26" "10k 256" "100k 2564" "max 32767")
record_bytes=550
categories=39

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.6f", b - a}'; }
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
free_bytes() { df --output=avail -B1 "$1" | tail -n 1; }

rows=()
for size in "${sizes[@]}"; do
  read -r label per_category <<<"${size}"
  disc_bytes=$((per_category * categories * record_bytes))
  if [ "${label}" = max ] && [ "${skip_largest}" = 1 ]; then
    echo "=== ${label}: skipped on request" >&2
    continue
  fi
  discs="${build}/discs/${label}"
  made="$(cat "${discs}/.made" 2>/dev/null || true)"
  # The folder, the image, the raw image (2352/2048 of it), four runs'
  # output (about 2.4 times the disc) and a margin.
  need=$((6 * disc_bytes + (1 << 30)))
  if [ "$(free_bytes "${build}")" -lt "${need}" ]; then
    echo "=== ${label}: skipped, needs $((need >> 20)) MB free in ${build}" >&2
    continue
  fi
  if [ "${made}" != "${per_category} 1" ]; then
    echo "=== ${label}: generating ${per_category} records per category, the image and the raw image" >&2
    rm -rf "${discs}"
    mkdir -p "${discs}"
    "${tools}/make_sample_disc" "${discs}/disc" "${per_category}" 1 >/dev/null
    "${root}/tools/sample_disc/make_sample_iso.sh" "${discs}/disc" "${discs}/zam.iso"
    "${tools}/make_raw_image" "${discs}/zam.iso" "${discs}/zam.bin"
    echo "${per_category} 1" >"${discs}/.made"
  fi
  disc_bytes="$({ find "${discs}/disc/BBSVEND" -type f -printf '%s\n'; } | awk '{s += $1} END {print s + 0}')"
  records=$((disc_bytes / record_bytes))
  cat "${discs}"/disc/BBSVEND/* "${discs}/zam.iso" "${discs}/zam.bin" >/dev/null

  scratch="${build}/scratch/${label}"
  rm -rf "${scratch}"
  mkdir -p "${scratch}/drives/C/TEMP" "${scratch}/expected"
  printf '\r\r\r' >"${scratch}/keys"

  # One run with drives/D linked to $1; its wall time and peak RSS are
  # appended to the arrays named $2 and $3.
  run_from() {
    local target="$1" walls="$2" peaks="$3" start end
    rm -f "${scratch}"/drives/C/TEMP/* "${scratch}/ZAMBBS.DAT" "${scratch}/drives/D"
    ln -s "${target}" "${scratch}/drives/D"
    sync
    start="$(now)"
    (cd "${scratch}" && /usr/bin/time -v -o "${scratch}/time.txt" "${zambbs}" <keys >run.log 2>&1) ||
      { echo "zambbs failed on ${label} from ${target}:" >&2; cat "${scratch}/run.log" >&2; exit 1; }
    end="$(now)"
    eval "${walls}+=(\"$(elapsed "${start}" "${end}")\")"
    eval "${peaks}+=(\"$(sed -n 's/.*Maximum resident set size (kbytes): *//p' "${scratch}/time.txt")\")"
  }
  same_as_folder() {
    diff -r -q "${scratch}/expected" "${scratch}/drives/C/TEMP" >/dev/null ||
      { echo "the run from $1 wrote other lists than the folder run on ${label}" >&2; exit 1; }
  }

  folder_wall=() iso_wall=() cue_wall=() folder_rss=() iso_rss=() cue_rss=() iso_ratio=() cue_ratio=()
  echo "=== ${label}: ${records} records, ${runs} runs of each" >&2
  for ((i = 1; i <= runs; ++i)); do
    run_from "${discs}/disc" folder_wall folder_rss
    if [ "${i}" = 1 ]; then
      [ "$(ls "${scratch}/drives/C/TEMP" | wc -l)" -eq 41 ] || { echo "the folder run wrote no 41 files" >&2; exit 1; }
      cp "${scratch}"/drives/C/TEMP/* "${scratch}/expected/"
    fi
    run_from "${discs}/zam.iso" iso_wall iso_rss
    same_as_folder "${discs}/zam.iso"
    iso_ratio+=("$(awk -v a="${iso_wall[-1]}" -v b="${folder_wall[-1]}" 'BEGIN {print a / b}')")
    run_from "${discs}/disc" folder_wall folder_rss
    run_from "${discs}/zam.cue" cue_wall cue_rss
    same_as_folder "${discs}/zam.cue"
    cue_ratio+=("$(awk -v a="${cue_wall[-1]}" -v b="${folder_wall[-1]}" 'BEGIN {print a / b}')")
    echo "    run ${i}: folder ${folder_wall[-2]} s, iso ${iso_wall[-1]} s, folder ${folder_wall[-1]} s, cue ${cue_wall[-1]} s" >&2
  done
  peak() { printf '%s\n' "$@" | sort -n | tail -n 1; }
  row="$(awk -v l="${label}" -v n="${records}" -v d="${disc_bytes}" \
             -v f="$(printf '%s\n' "${folder_wall[@]}" | median)" \
             -v i="$(printf '%s\n' "${iso_wall[@]}" | median)" \
             -v c="$(printf '%s\n' "${cue_wall[@]}" | median)" \
             -v qi="$(printf '%s\n' "${iso_ratio[@]}" | median)" \
             -v qc="$(printf '%s\n' "${cue_ratio[@]}" | median)" \
             -v rf="$(peak "${folder_rss[@]}")" -v ri="$(peak "${iso_rss[@]}")" \
             -v rc="$(peak "${cue_rss[@]}")" 'BEGIN {
    printf "| %s | %d | %.1f | %.3f | %.3f | %.2f | %.3f | %.2f | %.1f | %.1f | %.1f |",
      l, n, d / 1e6, f, i, qi, c, qc, rf / 1024, ri / 1024, rc / 1024 }')"
  echo "${row}"
  rows+=("${row}")
  rm -rf "${scratch}"
done

header="| disc | records | disc MB | folder s | .iso s | .iso/folder | .cue s | .cue/folder | folder RSS MB | .iso RSS MB | .cue RSS MB |
| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"
table="$(printf '%s\n' "${header}" "${rows[@]}")"
commit="$(git -C "${root}" rev-parse --short HEAD 2>/dev/null || echo unknown)"
stamp="$(date -u '+%Y-%m-%d %H:%M UTC'), commit ${commit}, $(nproc) cores, median of ${runs} runs"
printf '\n%s\n\n%s\n' "${stamp}" "${table}"

if [ "${update_readme}" = 1 ]; then
  readme="${root}/bench/README.md"
  block="$(printf '<!-- image-results:begin -->\n%s\n\n%s\n<!-- image-results:end -->' "${stamp}" "${table}")"
  BLOCK="${block}" python3 - "${readme}" <<'PY'
import os, re, sys
path = sys.argv[1]
text = open(path).read()
block = os.environ["BLOCK"]
new = re.sub(r"<!-- image-results:begin -->.*<!-- image-results:end -->", lambda _: block, text, flags=re.S)
open(path, "w").write(new)
PY
  echo "results written to ${readme}" >&2
fi
