#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two builds of the program against each other: the way a fast path (or any
# other change) is weighed for the table "Fast paths and what each buys".
#
#   bench/run_pairs.sh <plain zambbs> <other zambbs> <disc folder> <work folder> [pairs]
#
# Each pair is a first run into an empty output folder and a re-run over its
# output, of both programs, the plain one first in odd pairs and the other
# first in even ones, with `sync` before each run; the work folder (on the
# disk or on tmpfs) holds the output. Every run must write the same files as
# the first run of the plain program, byte for byte. Printed: each run's
# figures, then for first runs and re-runs the medians and ranges of plain
# over other for wall time, user CPU and system CPU (above 1: the other is
# faster). Needs zambbs_timed_run from a bench build (ZAMBBS_TIMED_RUN, or
# build/bench-release/bench/zambbs_timed_run) and python3.
set -euo pipefail

[ $# -ge 4 ] || { echo "usage: $0 <plain zambbs> <other zambbs> <disc> <work> [pairs]" >&2; exit 2; }
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=bench/pairs.sh
. "${root}/bench/pairs.sh"
plain="$(realpath "$1")"
other="$(realpath "$2")"
disc="$(realpath "$3")"
work="$4"
pairs="${5:-9}"
timed="${ZAMBBS_TIMED_RUN:-${root}/build/bench-release/bench/zambbs_timed_run}"
[ -x "${timed}" ] || { echo "no ${timed}: build the bench preset first" >&2; exit 1; }

rm -rf "${work}"
mkdir -p "${work}"
work="$(realpath "${work}")"
printf '\r\r\r' >"${work}/keys"
for who in plain other; do
  mkdir -p "${work}/${who}/drives/C/TEMP"
  ln -s "${disc}" "${work}/${who}/drives/D"
done
cat "${disc}"/BBSVEND/* >/dev/null

# who kind: one timed run, its figures appended to <kind>.<who>.
step() {
  local who="$1" kind="$2" program dir figures
  program="${plain}"
  [ "${who}" = other ] && program="${other}"
  dir="${work}/${who}"
  [ "${kind}" = first ] && rm -f "${dir}"/drives/C/TEMP/* "${dir}/ZAMBBS.DAT"
  sync
  figures="$(cd "${dir}" && "${timed}" "${work}/keys" run.log "${program}")" ||
    { echo "${who} failed:" >&2; cat "${dir}/run.log" >&2; exit 1; }
  if [ -d "${work}/reference" ]; then
    diff -r -q "${work}/reference" "${dir}/drives/C/TEMP" >/dev/null ||
      { echo "${who} wrote other bytes than the plain program (${kind})" >&2; exit 1; }
  else
    cp -r "${dir}/drives/C/TEMP" "${work}/reference"
  fi
  echo "${figures}" >>"${work}/${kind}.${who}"
  echo "  pair ${pair} ${kind} ${who}: ${figures}" >&2
}

run_alternating_pairs "${pairs}" step plain other

python3 - "${work}" "${pairs}" <<'EOF'
import statistics, sys
work, pairs = sys.argv[1], sys.argv[2]
def rows(name):
    return [[float(v) for v in line.split()] for line in open(f"{work}/{name}") if line.strip()]
def spread(values):
    # A tick-counted CPU figure of a short run may be 0: such pairs tell nothing.
    values = [v for v in values if v is not None]
    if not values:
        return "-"
    return f"{statistics.median(values):.2f} ({min(values):.2f}-{max(values):.2f})"
def over(a, b):
    return a / b if a > 0 and b > 0 else None
for kind in ("first", "rerun"):
    p, o = rows(f"{kind}.plain"), rows(f"{kind}.other")
    print(f"{kind}: {pairs} pairs, plain over other: wall {spread([over(a[0], b[0]) for a, b in zip(p, o)])}, "
          f"user {spread([over(a[1], b[1]) for a, b in zip(p, o)])}, "
          f"sys {spread([over(a[2], b[2]) for a, b in zip(p, o)])}; "
          f"medians plain {statistics.median(a[0] for a in p):.3f} s wall, "
          f"{statistics.median(a[1] for a in p):.3f} s user, "
          f"other {statistics.median(b[0] for b in o):.3f} s wall, "
          f"{statistics.median(b[1] for b in o):.3f} s user")
EOF
rm -rf "${work}"
