#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Whole-run benchmark: zambbs against the plain file work of the same run.
#
#   bench/run_bench.sh [--skip-largest] [--runs N] [--no-tmpfs] [--no-readme]
#
# Builds Release into build/bench-release and generates sample discs of about
# 1k, 10k and 100k records and the largest the format allows (38 full
# catalogues of 32,767 records, 685 MB; --skip-largest or
# ZAMBBS_BENCH_SKIP_LARGEST=1 leaves it out, and it is skipped by itself when
# the disk lacks room). On each disc the complete scripted run (ENTER at the
# prompt, on the layout screen and on the options screen; default settings,
# so the ALLFILES listings are made too) is measured against the baseline,
# bench/baseline_io.cpp: the same catalogues read and the same output bytes,
# taken from a reference run of the program made beforehand, written in the
# program's three passes, each ended by the same flush.
#
# Each size is measured as a first run into an empty folder and as a re-run
# over the previous run's output (the nightly use), on the build folder's
# disk and on tmpfs (ZAMBBS_BENCH_TMPFS, default /dev/shm; --no-tmpfs leaves
# it out), where the disk is taken out and the ratio shows the CPU cost.
# Program and baseline run in N alternating pairs (default 7,
# ZAMBBS_BENCH_RUNS); the table gives medians and ranges, user and system CPU
# per record and the peak RSS. It goes to stdout and into bench/README.md
# between its markers.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=bench/pairs.sh
. "${root}/bench/pairs.sh"
build="${root}/build/bench-release"
runs="${ZAMBBS_BENCH_RUNS:-7}"
flag_runs="${ZAMBBS_BENCH_FLAG_RUNS:-5}"
skip_largest="${ZAMBBS_BENCH_SKIP_LARGEST:-0}"
tmpfs="${ZAMBBS_BENCH_TMPFS:-/dev/shm}"
use_tmpfs=1
update_readme=1
while [ $# -gt 0 ]; do
  case "$1" in
    --skip-largest) skip_largest=1 ;;
    --runs) runs="$2"; shift ;;
    --no-tmpfs) use_tmpfs=0 ;;
    --no-readme) update_readme=0 ;;
    *) echo "usage: $0 [--skip-largest] [--runs N] [--no-tmpfs] [--no-readme]" >&2; exit 2 ;;
  esac
  shift
done
command -v python3 >/dev/null || { echo "python3 is needed for the tables" >&2; exit 1; }
if [ "${use_tmpfs}" = 1 ] && [ "$(stat -f -c %T "${tmpfs}" 2>/dev/null)" != tmpfs ]; then
  echo "=== ${tmpfs} is not a tmpfs: the tmpfs runs are left out" >&2
  use_tmpfs=0
fi

echo "=== building Release in ${build}" >&2
# The bench preset: Release with ZAMBBS_BENCH=ON, in build/bench-release.
(cd "${root}" && cmake --preset bench -B "${build}" >/dev/null)
cmake --build "${build}" -j 6 --target zambbs make_sample_disc zambbs_micro_bench zambbs_baseline_io \
  zambbs_timed_run >/dev/null
zambbs="${build}/run/zambbs"
baseline="${build}/bench/zambbs_baseline_io"
timed="${build}/bench/zambbs_timed_run"
make_disc="$(find "${build}/tools" -type f -name make_sample_disc -perm -u+x | head -n 1)"
[ -n "${make_disc}" ] || { echo "make_sample_disc not built" >&2; exit 1; }

# Label, records per category.
sizes=("1k 26" "10k 256" "100k 2564" "max 32767")
record_bytes=550
categories=39

file_bytes() { { find "$@" -type f -printf '%s\n' 2>/dev/null || true; } | awk '{s += $1} END {print s + 0}'; }
free_bytes() { df --output=avail -B1 "$1" | tail -n 1; }
# Names and sizes of a folder's files, one a line, sorted.
shape() { find "$1" -maxdepth 1 -type f -printf '%f %s\n' | sort; }

results="${build}/results"
rm -rf "${results}"
mkdir -p "${results}"
out_per_in=4  # output bytes per catalogue byte, refined after each size
for size in "${sizes[@]}"; do
  read -r label per_category <<<"${size}"
  disc_bytes=$((per_category * categories * record_bytes))
  if [ "${label}" = max ] && [ "${skip_largest}" = 1 ]; then
    echo "=== ${label}: skipped on request" >&2
    continue
  fi
  disc="${build}/discs/${label}"
  # Room for the disc (unless it is there already), the reference output,
  # the program's and the baseline's, and a margin.
  made="$(cat "${disc}/.made" 2>/dev/null || true)"
  need=$((3 * out_per_in * disc_bytes + (1 << 30)))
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
  catalogues="${disc}/BBSVEND"

  # The reference run: its output is what the baseline writes, and what
  # every timed run of the program must write again.
  scratch="${build}/scratch/${label}"
  rm -rf "${scratch}"
  mkdir -p "${scratch}/drives/C/TEMP" "${scratch}/reference"
  ln -s "${disc}" "${scratch}/drives/D"
  printf '\r\r\r' >"${build}/keys"
  cat "${catalogues}"/* >/dev/null
  (cd "${scratch}" && "${timed}" "${build}/keys" run.log "${zambbs}" >/dev/null) ||
    { echo "zambbs failed on ${label}:" >&2; cat "${scratch}/run.log" >&2; exit 1; }
  cp "${scratch}"/drives/C/TEMP/* "${scratch}/ZAMBBS.DAT" "${scratch}/reference/"
  reference_shape="$(shape "${scratch}/reference")"
  [ "$(echo "${reference_shape}" | wc -l)" -eq 42 ] ||
    { echo "the reference run of ${label} wrote $(echo "${reference_shape}" | wc -l) files, not 42" >&2; exit 1; }
  out_bytes="$(file_bytes "${scratch}/reference")"
  disc_bytes="$(file_bytes "${catalogues}")"
  records=$((disc_bytes / record_bytes))
  echo "${label} ${records} ${disc_bytes} ${out_bytes}" >>"${results}/sizes"

  places=("disk ${build}/scratch/${label}")
  if [ "${use_tmpfs}" = 1 ]; then
    if [ "$(free_bytes "${tmpfs}")" -gt $((2 * out_bytes + (256 << 20))) ]; then
      places+=("tmpfs ${tmpfs}/zambbs-bench-$$-${label}")
    else
      echo "=== ${label}: no tmpfs run, ${tmpfs} lacks room" >&2
    fi
  fi
  for entry in "${places[@]}"; do
    read -r place work <<<"${entry}"
    program_dir="${work}/program"
    baseline_dir="${work}/baseline"
    rm -rf "${program_dir}" "${baseline_dir}"
    mkdir -p "${program_dir}/drives/C/TEMP" "${baseline_dir}"
    ln -s "${disc}" "${program_dir}/drives/D"

    # who kind: one timed run; kind is "first" (into an empty folder) or
    # "rerun" (over the output of the run before).
    timed_step() {
      local who="$1" kind="$2" figures untimed
      if [ "${who}" = program ]; then
        [ "${kind}" = first ] && rm -f "${program_dir}"/drives/C/TEMP/* "${program_dir}/ZAMBBS.DAT"
        sync
        figures="$(cd "${program_dir}" && "${timed}" "${build}/keys" run.log "${zambbs}")" ||
          { echo "zambbs failed on ${label}:" >&2; cat "${program_dir}/run.log" >&2; exit 1; }
        local written
        written="$( (shape "${program_dir}/drives/C/TEMP"; shape "${program_dir}" | grep '^ZAMBBS.DAT ' || true) | sort)"
        [ "${written}" = "${reference_shape}" ] ||
          { echo "zambbs wrote other files than the reference run on ${label} (${place}, ${kind})" >&2; exit 1; }
      else
        [ "${kind}" = first ] && rm -f "${baseline_dir}"/* "${baseline_dir}"/.??*
        sync
        figures="$(cd "${baseline_dir}" && "${timed}" /dev/null base.log "${baseline}" \
                     "${catalogues}" "${scratch}/reference" "${baseline_dir}")" ||
          { echo "the baseline failed on ${label}:" >&2; cat "${baseline_dir}/base.log" >&2; exit 1; }
        # The baseline's own mapping and unmapping of the reference are no
        # part of the file work it stands for.
        untimed="$(sed -n 's/^untimed //p' "${baseline_dir}/base.log")"
        figures="$(awk -v f="${figures}" -v u="${untimed}" 'BEGIN {
          split(f, a, " "); split(u, b, " ");
          printf "%.6f %.6f %.6f %d", a[1] - b[1], a[2] - b[2], a[3] - b[3], a[4] }')"
        rm -f "${baseline_dir}/base.log"
      fi
      echo "${figures}" >>"${results}/${label}.${place}.${kind}.${who}"
      echo "    ${place} ${kind} ${who}: ${figures}" >&2
    }

    echo "=== ${label} on ${place}: ${records} records, ${runs} pairs" >&2
    run_alternating_pairs "${runs}" timed_step program baseline
    # A re-run must write the very bytes of the reference run.
    for file in "${scratch}"/reference/*; do
      name="$(basename "${file}")"
      there="${program_dir}/drives/C/TEMP/${name}"
      [ "${name}" = ZAMBBS.DAT ] && there="${program_dir}/ZAMBBS.DAT"
      cmp -s "${file}" "${there}" ||
        { echo "a re-run on ${label} (${place}) wrote ${name} differently" >&2; exit 1; }
    done
    # A flag text of a megabyte with TitleCol 0 goes after every title, which
    # no line shows, and in front of every long description, of which the
    # lists show ten lines of the wrap width: the first 450 bytes or so. A
    # flag of its first 512 bytes gives the very same lists; the two are run
    # in turn and must take the same time. They run on tmpfs, where the disk
    # adds no noise to what is a matter of CPU, or on the disk without it.
    if [ "${place}" = "${places[-1]%% *}" ] && [ "${flag_runs}" -gt 0 ]; then
      python3 - "${scratch}/reference/ZAMBBS.DAT" "${work}" <<'PYEOF'
import sys
lines = open(sys.argv[1], "rb").read().split(b"\r\n")
lines[7] = b" 0 "                                    # TitleCol
flag = b"<flag> " * 150000
for name, size in (("long", 1 << 20), ("short", 512)):
    lines[15] = flag[:size]                          # FlagText
    open(f"{sys.argv[2]}/flag-{name}.DAT", "wb").write(b"\r\n".join(lines))
PYEOF
      for ((i = 1; i <= flag_runs; ++i)); do
        for flag in long short; do
          rm -f "${program_dir}"/drives/C/TEMP/*
          cp "${work}/flag-${flag}.DAT" "${program_dir}/ZAMBBS.DAT"
          sync
          figures="$(cd "${program_dir}" && "${timed}" "${build}/keys" run.log "${zambbs}")" ||
            { echo "zambbs failed on ${label} with the ${flag} flag:" >&2; cat "${program_dir}/run.log" >&2; exit 1; }
          echo "${figures}" >>"${results}/${label}.flag-${flag}"
          echo "    ${place} ${flag} flag: ${figures}" >&2
          if [ "${flag}" = long ]; then
            rm -rf "${work}/flag-lists"
            cp -r "${program_dir}/drives/C/TEMP" "${work}/flag-lists"
          elif ! diff -r -q "${work}/flag-lists" "${program_dir}/drives/C/TEMP" >/dev/null; then
            echo "the two flags gave different lists on ${label}" >&2
            exit 1
          fi
        done
      done
      rm -rf "${work}/flag-lists" "${work}"/flag-*.DAT
    fi
    rm -rf "${program_dir}" "${baseline_dir}"
    [ "${place}" = tmpfs ] && rm -rf "${work}"
  done
  out_per_in=$(((out_bytes + disc_bytes - 1) / disc_bytes))
  rm -rf "${scratch}"
done

commit="$(git -C "${root}" rev-parse --short HEAD 2>/dev/null || echo unknown)"
dirty="$(git -C "${root}" status --porcelain --untracked-files=no 2>/dev/null | grep -q . && echo ' (with local changes)' || true)"
stamp="$(date -u '+%Y-%m-%d %H:%M UTC'), commit ${commit}${dirty}, $(nproc) cores, ${runs} pairs"
table="$(python3 - "${results}" <<'EOF'
import os, statistics, sys

results = sys.argv[1]
def rows(name):
    path = os.path.join(results, name)
    if not os.path.exists(path):
        return []
    return [[float(v) for v in line.split()] for line in open(path) if line.strip()]

def spread(values, digits):
    m = statistics.median(values)
    return f"{m:.{digits}f} ({min(values):.{digits}f}-{max(values):.{digits}f})"

sizes = [line.split() for line in open(os.path.join(results, "sizes"))]
print("| disc | records | disc MB | output MB |")
print("| --- | ---: | ---: | ---: |")
for label, records, disc, out in sizes:
    print(f"| {label} | {int(records)} | {int(disc) / 1e6:.1f} | {int(out) / 1e6:.1f} |")
print()
print("| disc | on | run | zambbs s | baseline s | ratio | user ns/rec | sys ns/rec "
      "| baseline CPU ns/rec | CPU ratio | peak RSS MB |")
print("| --- | --- | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |")
for place in ("disk", "tmpfs"):
    for label, records, _, _ in sizes:
        n = int(records)
        for kind in ("first", "rerun"):
            p = rows(f"{label}.{place}.{kind}.program")
            b = rows(f"{label}.{place}.{kind}.baseline")
            if not p or not b:
                continue
            ratio = [x[0] / y[0] for x, y in zip(p, b)]
            cpu_ratio = [(x[1] + x[2]) / (y[1] + y[2]) for x, y in zip(p, b)]
            user = statistics.median(x[1] for x in p) / n * 1e9
            system = statistics.median(x[2] for x in p) / n * 1e9
            base_cpu = statistics.median(y[1] + y[2] for y in b) / n * 1e9
            peak = max(x[3] for x in p) / 1024
            run = "first" if kind == "first" else "re-run"
            print(f"| {label} | {place} | {run} | {spread([x[0] for x in p], 3)} "
                  f"| {spread([y[0] for y in b], 3)} | {spread(ratio, 2)} | {user:.0f} "
                  f"| {system:.0f} | {base_cpu:.0f} | {statistics.median(cpu_ratio):.2f} "
                  f"| {peak:.1f} |")
flag_rows = [(label, int(records), rows(f"{label}.flag-long"), rows(f"{label}.flag-short"))
             for label, records, _, _ in sizes]
flag_rows = [row for row in flag_rows if row[2] and row[3]]
if flag_rows:
    print()
    print("| disc | FlagText 1 MiB s | FlagText 512 B s | ratio | user ns/rec, 1 MiB | user ns/rec, 512 B |")
    print("| --- | ---: | ---: | ---: | ---: | ---: |")
    for label, n, long_flag, short_flag in flag_rows:
        ratio = [x[0] / y[0] for x, y in zip(long_flag, short_flag)]
        print(f"| {label} | {spread([x[0] for x in long_flag], 3)} "
              f"| {spread([y[0] for y in short_flag], 3)} | {spread(ratio, 2)} "
              f"| {statistics.median(x[1] for x in long_flag) / n * 1e9:.0f} "
              f"| {statistics.median(y[1] for y in short_flag) / n * 1e9:.0f} |")
EOF
)"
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
