#!/usr/bin/env bash
# Whole-run benchmark: zambbs against plain file I/O of the same volume.
#
#   bench/run_bench.sh [--skip-largest] [--runs N] [--no-readme]
#
# Builds Release into build/bench-release, generates sample discs of about
# 1k, 10k and 100k records and the largest the format allows (39 catalogues
# of 32,767 records, about 700 MB; --skip-largest or ZAMBBS_BENCH_SKIP_LARGEST=1
# leaves it out, and it is skipped by itself when the disk lacks room), runs
# the complete scripted run on each (ENTER at the prompt, on the layout screen
# and on the options screen; default settings, so the ALLFILES listings are
# made too) and, in the same session, the baseline: the same I/O in the same
# three passes as the program, each ended by the flush the program does (the
# catalogues read and the category lists' volume written with dd, syncfs; the
# combined list's volume, syncfs; the catalogues read again and the report's
# volume, syncfs). Both run
# warm: the disc is read once before either, and before each timed step the
# outputs of the step before are removed and the disks synced. The medians of
# N runs (default 5, ZAMBBS_BENCH_RUNS) are reported, the ratio as the median
# of each run's program/baseline pair; peak RSS is the largest.
# The table goes to stdout and into bench/README.md between its markers.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${root}/build/bench-release"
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

echo "=== building Release in ${build}" >&2
cmake -S "${root}" -B "${build}" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAMBBS_BENCH=ON >/dev/null
ninja -C "${build}" zambbs make_sample_disc zambbs_micro_bench >/dev/null
zambbs="${build}/run/zambbs"
make_disc="$(find "${build}/tools" -type f -name make_sample_disc -perm -u+x | head -n 1)"
[ -n "${make_disc}" ] || { echo "make_sample_disc not built" >&2; exit 1; }

# Label, records per category (total / 39, rounded).
sizes=("1k 26" "10k 256" "100k 2564" "max 32767")
record_bytes=550
categories=39

now() { date +%s.%N; }
file_bytes() { { find "$@" -type f -printf '%s\n' 2>/dev/null || true; } | awk '{s += $1} END {print s + 0}'; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.6f", b - a}'; }
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
free_bytes() { df --output=avail -B1 "$1" | tail -n 1; }

out_per_in=4  # output bytes per catalogue byte, refined after each size
rows=()
for size in "${sizes[@]}"; do
  read -r label per_category <<<"${size}"
  disc_bytes=$((per_category * categories * record_bytes))
  if [ "${label}" = max ] && [ "${skip_largest}" = 1 ]; then
    echo "=== ${label}: skipped on request" >&2
    continue
  fi
  disc="${build}/discs/${label}"
  # Room for the disc (unless it is there already), the program's output
  # and the baseline's, and a margin.
  made="$(cat "${disc}/.made" 2>/dev/null || true)"
  need=$((2 * out_per_in * disc_bytes + (1 << 30)))
  [ "${made}" = "${per_category} 1" ] || need=$((need + disc_bytes))
  if [ "$(free_bytes "${build}")" -lt "${need}" ]; then
    echo "=== ${label}: skipped, needs $((need >> 20)) MB free in ${build}" >&2
    continue
  fi
  if [ "${made}" != "${per_category} 1" ]; then
    echo "=== ${label}: generating ${per_category} records per category" >&2
    rm -rf "${disc}"
    mkdir -p "${disc}"
    "${make_disc}" "${disc}" "${per_category}" 1 >/dev/null
    echo "${per_category} 1" >"${disc}/.made"
  fi
  disc_bytes="$(file_bytes "${disc}/BBSVEND")"
  records=$((disc_bytes / record_bytes))

  scratch="${build}/scratch/${label}"
  rm -rf "${scratch}"
  mkdir -p "${scratch}/drives/C/TEMP" "${scratch}/baseline"
  ln -s "${disc}" "${scratch}/drives/D"
  printf '\r\r\r' >"${scratch}/keys"
  cat "${disc}"/BBSVEND/* >/dev/null

  run_program() {
    rm -f "${scratch}"/drives/C/TEMP/* "${scratch}/ZAMBBS.DAT"
    sync
    local start end
    start="$(now)"
    (cd "${scratch}" && /usr/bin/time -v -o "${scratch}/time.txt" "${zambbs}" <keys >run.log 2>&1) ||
      { echo "zambbs failed on ${label}:" >&2; cat "${scratch}/run.log" >&2; exit 1; }
    end="$(now)"
    [ "$(ls "${scratch}/drives/C/TEMP" | wc -l)" -eq 41 ] ||
      { echo "zambbs wrote $(ls "${scratch}/drives/C/TEMP" | wc -l) files, not 41" >&2; exit 1; }
    program_wall+=("$(elapsed "${start}" "${end}")")
    rss+=("$(sed -n 's/.*Maximum resident set size (kbytes): *//p' "${scratch}/time.txt")")
  }
  # The program flushes the file system after each of its three passes, so
  # the baseline writes the same volumes in the same passes and flushes at
  # the same points.
  run_baseline() {
    rm -f "${scratch}"/baseline/*
    sync
    local start end
    start="$(now)"
    cat "${disc}"/BBSVEND/* >/dev/null
    dd if=/dev/zero of="${scratch}/baseline/lists" bs=1M count="${lists_bytes}" iflag=count_bytes status=none
    sync -f "${scratch}/baseline"
    dd if=/dev/zero of="${scratch}/baseline/combined" bs=1M count="${combined_bytes}" iflag=count_bytes status=none
    sync -f "${scratch}/baseline"
    cat "${disc}"/BBSVEND/* >/dev/null
    dd if=/dev/zero of="${scratch}/baseline/report" bs=1M count="${report_bytes}" iflag=count_bytes status=none
    sync -f "${scratch}/baseline"
    end="$(now)"
    baseline_wall+=("$(elapsed "${start}" "${end}")")
  }

  program_wall=()
  baseline_wall=()
  rss=()
  echo "=== ${label}: ${records} records, ${runs} runs" >&2
  for ((i = 1; i <= runs; ++i)); do
    run_program
    out_bytes="$(file_bytes "${scratch}/drives/C/TEMP" "${scratch}/ZAMBBS.DAT")"
    combined_bytes="$(stat -c %s "${scratch}/drives/C/TEMP/ALLFILES.BBS")"
    report_bytes="$(stat -c %s "${scratch}/drives/C/TEMP/ALLFILES.LST")"
    lists_bytes=$((out_bytes - combined_bytes - report_bytes))
    run_baseline
    echo "    run ${i}: zambbs ${program_wall[-1]} s, baseline ${baseline_wall[-1]} s, ${rss[-1]} KB" >&2
  done
  out_per_in=$(((out_bytes + disc_bytes - 1) / disc_bytes))
  p="$(printf '%s\n' "${program_wall[@]}" | median)"
  b="$(printf '%s\n' "${baseline_wall[@]}" | median)"
  # The ratio of each run's pair, program and baseline one after the other,
  # so that a load on the machine that comes and goes hits both alike.
  ratio="$(for ((k = 0; k < ${#program_wall[@]}; ++k)); do
             awk -v p="${program_wall[k]}" -v b="${baseline_wall[k]}" 'BEGIN {print p / b}'
           done | median)"
  peak="$(printf '%s\n' "${rss[@]}" | sort -n | tail -n 1)"
  row="$(awk -v l="${label}" -v n="${records}" -v d="${disc_bytes}" -v o="${out_bytes}" \
             -v p="${p}" -v b="${b}" -v q="${ratio}" -v r="${peak}" 'BEGIN {
    printf "| %s | %d | %.1f | %.1f | %.3f | %.3f | %.2f | %.0f | %.0f | %.1f |",
      l, n, d / 1e6, o / 1e6, p, b, q, n / p, 2 * d / 1e6 / p, r / 1024 }')"
  echo "${row}"
  rows+=("${row}")
  rm -rf "${scratch}"
done

header="| disc | records | disc MB | output MB | zambbs s | baseline s | ratio | records/s | MB/s read | peak RSS MB |
| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"
table="$(printf '%s\n' "${header}" "${rows[@]}")"
commit="$(git -C "${root}" rev-parse --short HEAD 2>/dev/null || echo unknown)"
stamp="$(date -u '+%Y-%m-%d %H:%M UTC'), commit ${commit}, $(nproc) cores, median of ${runs} runs"
printf '\n%s\n\n%s\n' "${stamp}" "${table}"

micro="$("${build}/bench/zambbs_micro_bench" --benchmark_min_time=0.2 2>/dev/null |
         sed -n '/^Benchmark/,$p' | grep -v '^---')"

if [ "${update_readme}" = 1 ]; then
  readme="${root}/bench/README.md"
  block="$(printf '<!-- results:begin -->\n%s\n\n%s\n\nMicro benchmarks (same build):\n\n```\n%s\n```\n<!-- results:end -->' \
           "${stamp}" "${table}" "${micro}")"
  BLOCK="${block}" python3 - "${readme}" <<'EOF'
import os, re, sys
path = sys.argv[1]
text = open(path).read()
block = os.environ["BLOCK"]
new = re.sub(r"<!-- results:begin -->.*<!-- results:end -->", lambda _: block, text, flags=re.S)
open(path, "w").write(new)
EOF
  echo "results written to ${readme}" >&2
fi
