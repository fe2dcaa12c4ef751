#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The example units of dist/systemd: systemd-analyze (where it is
# installed) finds no fault in an instance of them and the service's
# sandbox well closed; the service's own command, run with the built
# program on a sample disc, makes the lists and prints nothing.
#   systemd_units_test.sh UNITS_DIR ZAMBBS MAKE_SAMPLE_DISC
set -euo pipefail
units=$1 zambbs=$2 make_sample_disc=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One instance, for the run folder below: its escaped path names it.
mkdir -p "$work/run/drives/C/TEMP" "$work/units"
"$make_sample_disc" "$work/run/drives/D"
instance=$(printf '%s' "$work/run" | sed 's#^/##; s#-#\\x2d#g; s#/#-#g')
sed "s#/usr/bin/zambbs#$zambbs#" "$units/zambbs@.service" >"$work/units/zambbs@$instance.service"
cp "$units/zambbs@.timer" "$work/units/zambbs@$instance.timer"

if command -v systemd-analyze >/dev/null; then
  # verify says what it ignores on stderr but exits 0: any word fails.
  said=$(systemd-analyze verify --man=no "$work/units/zambbs@$instance.service" \
    "$work/units/zambbs@$instance.timer" 2>&1) || { echo "$said"; exit 1; }
  if [[ -n $said ]]; then
    echo "systemd-analyze verify: $said"
    exit 1
  fi
  # An exposure of 2.0 at most ("OK" starts below 4.0).
  if ! systemd-analyze security --offline=yes --threshold=20 --no-pager \
    "$work/units/zambbs@$instance.service" >"$work/security" 2>&1; then
    cat "$work/security"
    exit 1
  fi
else
  echo "systemd-analyze is not installed: the units are checked by their command alone"
fi

# The service's ExecStart (one line), with the instance's folder for %f.
exec_start=$(sed -n 's/^ExecStart=//p' "$work/units/zambbs@$instance.service")
[[ $(wc -l <<<"$exec_start") == 1 && $exec_start == "$zambbs -C %f "* ]] || {
  echo "ExecStart is not one zambbs -C %f command: $exec_start"
  exit 1
}
read -r -a command <<<"${exec_start//%f/$work/run}"
out=$("${command[@]}" </dev/null 2>&1) || { echo "the service's command failed: $out"; exit 1; }
[[ -z $out ]] || { echo "the service's command printed: $out"; exit 1; }
lists=$(find "$work/run/drives/C/TEMP" -type f | wc -l)
[[ $lists == 41 ]] || { echo "the service's command made $lists files, not 41"; exit 1; }
grep -q '^OnCalendar=' "$units/zambbs@.timer"
echo "systemd units: 1 passed, 0 failed"
