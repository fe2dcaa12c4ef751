#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang and runs them side by side,
# each on a working copy of its kept corpus, then merges what they found back
# into tests/fuzz/corpus/<target> (minimised: only inputs that add coverage).
#
#   tests/fuzz/run_fuzz.sh [seconds] [workers per target]
#
# Defaults: 600 seconds, 1 worker; 0 seconds only minimises the kept corpus.
# Crash, leak, timeout and out-of-memory inputs are left in build/bench-fuzz/fuzz-run/<target>/ and named in the
# summary, with each target's logs and full working corpus.
# FUZZ_BUILD_DIR and FUZZ_SOURCE_DIR override where it builds from and to.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source_dir="${FUZZ_SOURCE_DIR:-$(cd "${here}/../.." && pwd)}"
build_dir="${FUZZ_BUILD_DIR:-${source_dir}/build/bench-fuzz}"
seconds="${1:-600}"
workers="${2:-1}"
# FUZZ_TARGETS="cd_image" runs only the targets named.
read -r -a targets <<<"${FUZZ_TARGETS:-listing settings import screens cd_image}"
declare -A max_len=([listing]=3000 [settings]=2048 [import]=2048 [screens]=2048 [cd_image]=262144)
# The disc libraries trust the sizes on a disc and may ask for gigabytes; they
# do so in the disc helper, a fork of the fuzzer that inherits its malloc
# limit, where such a request only ends the helper as the program expects.
declare -A extra=([cd_image]=-malloc_limit_mb=1048576)

command -v clang++ >/dev/null || { echo "clang++ is needed (apt-get install clang)" >&2; exit 1; }
# The fuzz preset (clang, ZAMBBS_FUZZ=ON), in the build folder chosen here.
(cd "${source_dir}" && cmake --preset fuzz -B "${build_dir}" >/dev/null)
cmake --build "${build_dir}" --target "${targets[@]/#/fuzz_}" >/dev/null

run_dir="${build_dir}/fuzz-run"
pids=()
for t in "${targets[@]}"; do
  dir="${run_dir}/${t}"
  rm -rf "${dir}"
  mkdir -p "${dir}/corpus"
  cp "${here}/corpus/fuzz_${t}/." "${dir}/corpus/" -r 2>/dev/null || true
  [ "${seconds}" -gt 0 ] || continue
  (
    cd "${dir}"
    "${build_dir}/tests/fuzz/fuzz_${t}" corpus -max_total_time="${seconds}" -timeout=10 \
      -rss_limit_mb=2048 -max_len="${max_len[$t]}" -print_final_stats=1 \
      -jobs="${workers}" -workers="${workers}" ${extra[$t]:-} >"fuzz.log" 2>&1 || true
  ) &
  pids+=($!)
done
[ "${#pids[@]}" -eq 0 ] || wait "${pids[@]}"

status=0
for t in "${targets[@]}"; do
  dir="${run_dir}/${t}"
  runs=$({ cat "${dir}"/fuzz-*.log 2>/dev/null || true; } | sed -n 's/^stat::number_of_executed_units: *//p' |
         awk '{s += $1} END {print s + 0}')
  findings=$(cd "${dir}" && ls crash-* leak-* timeout-* oom-* slow-unit-* merge-* 2>/dev/null || true)
  echo "fuzz_${t}: ${runs} runs in ${seconds} s x ${workers} worker(s) = $((seconds * workers / 60)) CPU-minutes"
  if [ -n "${findings}" ]; then
    echo "  findings in ${dir}: ${findings//$'\n'/ }"
    status=1
  fi
  # Only inputs that reach code no other input reaches go back into the
  # kept corpus (edges alone, not hit counts, so that it stays small): first
  # the hand-made seeds that add coverage among themselves, then the found
  # inputs that add coverage beyond those. The seeds kept get their names
  # back; found inputs are named by hash.
  rm -rf "${dir}/merged" "${dir}/seeds" "${dir}/found"
  mkdir "${dir}/merged" "${dir}/seeds" "${dir}/found"
  find "${here}/corpus/fuzz_${t}" -type f -regextype posix-extended ! -regex '.*/[0-9a-f]{40}' \
    -exec cp {} "${dir}/seeds/" \;
  find "${here}/corpus/fuzz_${t}" "${dir}/corpus" -type f -regextype posix-extended \
    -regex '.*/[0-9a-f]{40}' -exec cp {} "${dir}/found/" \;
  for from in seeds found; do
    "${build_dir}/tests/fuzz/fuzz_${t}" -merge=1 -use_counters=0 -max_len="${max_len[$t]}" \
      ${extra[$t]:-} -artifact_prefix="${dir}/merge-" "${dir}/merged" "${dir}/${from}" \
      >>"${dir}/merge.log" 2>&1
  done
  rm -rf "${here}/corpus/fuzz_${t}"
  mkdir -p "${here}/corpus/fuzz_${t}"
  for f in "${dir}"/seeds/*; do
    [ -e "${f}" ] || continue
    hash="$(sha1sum <"${f}" | cut -d' ' -f1)"
    if [ -e "${dir}/merged/${hash}" ]; then
      mv "${dir}/merged/${hash}" "${here}/corpus/fuzz_${t}/$(basename "${f}")"
    fi
  done
  cp -r "${dir}/merged/." "${here}/corpus/fuzz_${t}/"
  echo "  corpus: $(ls "${here}/corpus/fuzz_${t}" | wc -l) files," \
    "$(du -sb --apparent-size "${here}/corpus/fuzz_${t}" | cut -f1) bytes"
done
exit "${status}"
