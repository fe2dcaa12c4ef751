# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the whole-run benchmarks: the alternating pairs they time.

# run_alternating_pairs N STEP A B: N pairs, each a first run of A and B
# (`STEP <who> first`) and then a re-run of both (`STEP <who> rerun`), A
# first in odd pairs and B first in even ones, so that neither always
# follows the other. The pair's number is in ${pair}.
run_alternating_pairs() {
  local count="$1" step="$2" order who
  for ((pair = 1; pair <= count; ++pair)); do
    if ((pair % 2)); then order=("$3" "$4"); else order=("$4" "$3"); fi
    for who in "${order[@]}"; do "${step}" "${who}" first; done
    for who in "${order[@]}"; do "${step}" "${who}" rerun; done
  done
}
