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
# Two nights: the first makes the lists, the second replaces them (and
# gives each new file the owner of the old one). Under strace where it is
# installed, for the system calls they make.
tracer=()
# (LeakSanitizer cannot run under ptrace: a sanitizer build's leak check is
# left out of the traced runs.)
command -v strace >/dev/null &&
  tracer=(env "ASAN_OPTIONS=${ASAN_OPTIONS-}:detect_leaks=0" strace -f -qq -c -o "$work/calls")
for night in first second; do
  out=$("${tracer[@]}" "${command[@]}" </dev/null 2>&1) ||
    { echo "the service's command failed on the $night night: $out"; exit 1; }
  [[ -z $out ]] || { echo "the service's command printed on the $night night: $out"; exit 1; }
  lists=$(find "$work/run/drives/C/TEMP" -type f | wc -l)
  [[ $lists == 41 ]] || { echo "the service's command made $lists files, not 41"; exit 1; }
  [[ -z ${tracer[*]} ]] || awk '$1 ~ /^[0-9.]+$/ && $NF != "total" { print $NF }' "$work/calls" >>"$work/made"
done

# Every system call of both nights passes the service's SystemCallFilter=
# (a call it leaves out kills the run with SIGSYS): its lines in order, the
# first an allow list, each later one adding to it or, with ~, taking away.
members() {
  local name
  for name in "$@"; do
    if [[ $name == @* ]]; then
      members $(systemd-analyze syscall-filter --no-pager "$name" | sed -n 's/^    \([^# ]\)/\1/p')
    else
      echo "$name"
    fi
  done
}
if [[ -n ${tracer[*]} ]] && command -v systemd-analyze >/dev/null; then
  declare -A allowed=()
  first=yes
  while read -r line; do
    take=yes
    [[ $line == '~'* ]] && take="" line=${line#\~}
    [[ $first == yes && -z $take ]] && { echo "the filter starts with a deny list: $line"; exit 1; }
    first=""
    for call in $(members $line); do
      if [[ -n $take ]]; then allowed[$call]=1; else unset "allowed[$call]"; fi
    done
  done < <(sed -n 's/^SystemCallFilter=//p' "$units/zambbs@.service")
  ((${#allowed[@]})) || { echo "the service has no SystemCallFilter="; exit 1; }
  refused=$(sort -u "$work/made" | while read -r call; do [[ -n ${allowed[$call]-} ]] || echo "$call"; done)
  [[ -z $refused ]] || { echo "SystemCallFilter= of the service refuses calls a run makes:" $refused; exit 1; }
fi
grep -q '^OnCalendar=' "$units/zambbs@.timer"
echo "systemd units: 1 passed, 0 failed"
