#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a packager makes it: dpkg-buildpackage -us -uc -b in
# two copies of the source tree, one as unpacked under umask 002 (its files
# group-writable), in folders of different names, with no SOURCE_DATE_EPOCH
# given. Both give the same .deb and -dbgsym, byte for byte; lintian
# --pedantic finds no error or warning in the .changes, and every other tag
# it shows is explained in the README; the files have the modes Debian
# wants, whatever the source's; the binary is hardened and passes plain
# hardening-check; the package's own autopkgtest check passes on it.
#   check_debian_package.sh SOURCE_DIR SCRATCH VERSION MAKE_SAMPLE_DISC
set -euo pipefail
source_dir=$1 scratch=$2 version=$3 make_sample_disc=$4
unset SOURCE_DATE_EPOCH
fail() {
  echo "debian package: $*" >&2
  exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch/one" "$scratch/two"
# The files of the tree, as a clean clone holds them (the working copy's
# own, so that a change is checked before it is committed).
copy_tree() {
  mkdir -p "$2"
  if git -C "$1" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$1" ls-files -z --cached --others --exclude-standard |
      (cd "$1" && xargs -0 cp --parents -t "$2" --)
  else
    (cd "$1" && tar --exclude=./build --exclude=./demo -cf - .) | tar -xf - -C "$2"
  fi
}
(umask 002 && copy_tree "$source_dir" "$scratch/one/zambbs" && chmod -R g+w "$scratch/one/zambbs")
copy_tree "$source_dir" "$scratch/two/zambbs-$version"

# The two builds side by side, three jobs each.
build() {
  (cd "$1" && DEB_BUILD_OPTIONS=parallel=3 dpkg-buildpackage -us -uc -b >"$1.log" 2>&1) ||
    { tail -n 40 "$1.log"; fail "dpkg-buildpackage failed in $1"; }
}
build "$scratch/one/zambbs" &
first=$!
build "$scratch/two/zambbs-$version" || { wait "$first" || true; exit 1; }
wait "$first"

arch=$(dpkg --print-architecture)
deb=zambbs_${version}_$arch.deb
dbgsym=zambbs-dbgsym_${version}_$arch.deb
for file in "$deb" "$dbgsym" "zambbs_${version}_$arch.changes"; do
  [[ -f $scratch/one/$file ]] || fail "no $file: $(ls "$scratch/one")"
done
for file in "$deb" "$dbgsym"; do
  cmp "$scratch/one/$file" "$scratch/two/$file" ||
    fail "$file differs between two builds of the same tree"
done
package=$scratch/one/$deb

# lintian: no error or warning; each other tag named in the README.
tags=$(lintian --pedantic --display-info --fail-on error,warning \
  "$scratch/one/zambbs_${version}_$arch.changes" 2>/dev/null) ||
  fail "lintian failed:"$'\n'"$tags"
while read -r kind _ tag _; do
  [[ -z $kind ]] && continue
  [[ $kind == [EW]: ]] && fail "lintian: $tags"
  grep -qF -- "$tag" "$source_dir/README.md" ||
    fail "lintian tag $tag is not explained in README.md:"$'\n'"$tags"
done <<<"$tags"

# The fields, the files and their modes.
fields=$(dpkg-deb --field "$package" Package Version Depends)
for field in "Package: zambbs" "Version: $version" libncursesw6 libcdio19 libiso9660 libc6; do
  [[ $fields == *"$field"* ]] || fail "the package's fields lack $field:"$'\n'"$fields"
done
contents=$(dpkg-deb --contents "$package")
for file in ./usr/bin/zambbs ./usr/share/man/man1/zambbs.1.gz \
  ./usr/share/doc/zambbs/changelog.gz ./usr/share/doc/zambbs/copyright \
  ./usr/share/doc/zambbs/NOTICE ./usr/share/doc/zambbs/README \
  ./usr/share/doc/zambbs/examples/zambbs@.service \
  ./usr/share/doc/zambbs/examples/zambbs@.timer \
  ./usr/share/bash-completion/completions/zambbs ./usr/share/zambbs/layouts/enigma.cfg; do
  grep -qE " $file\$" <<<"$contents" || fail "the package lacks $file:"$'\n'"$contents"
done
# The developers' README.md and the licence the copyright file points at
# stay out.
! grep -qE '/(README\.md|COPYING)$' <<<"$contents" ||
  fail "the package carries README or COPYING:"$'\n'"$contents"
while read -r mode owner _ _ _ path _; do
  case $path in
    ./usr/bin/zambbs) want=-rwxr-xr-x ;;
    */) want=drwxr-xr-x ;;
    *) want=-rw-r--r-- ;;
  esac
  [[ $mode == "$want" && $owner == root/root ]] || fail "$path is $mode $owner, not $want root/root"
done <<<"$contents"

# Hardened: plain hardening-check passes. Its control-flow check fails on a
# system whose C library's start files carry no IBT note, as Debian 12's
# do, for every program linked there; then the flags in the debugging
# information show that all of the program's own code was built with the
# protection.
dpkg-deb -x "$package" "$scratch/unpacked"
dpkg-deb -x "$scratch/one/$dbgsym" "$scratch/dbgsym"
binary=$scratch/unpacked/usr/bin/zambbs
if ! report=$(hardening-check "$binary"); then
  start_files=$(gcc -print-file-name=Scrt1.o)
  others=$(grep -E ': no|: unknown' <<<"$report" | grep -v 'Control flow integrity' |
    grep -v 'Stack clash protection: unknown' || true)
  if [[ -n $others ]] || readelf -n "$start_files" | grep -q 'x86 feature: IBT'; then
    fail "hardening-check:"$'\n'"$report"
  fi
fi
producers=$(find "$scratch/dbgsym" -name '*.debug' -exec readelf --debug-dump=info {} + 2>/dev/null |
  grep 'DW_AT_producer' | grep 'GNU C++' | sort -u)
[[ -n $producers ]] || fail "no debugging information in $dbgsym"
wanted=(-fstack-protector-strong -fstack-clash-protection)
[[ $arch == amd64 || $arch == i386 ]] && wanted+=(-fcf-protection)
for flag in "${wanted[@]}"; do
  unflagged=$(grep -v -- "$flag" <<<"$producers" || true)
  [[ -z $unflagged ]] || fail "code built without $flag:"$'\n'"$unflagged"
done

# The autopkgtest's check, on the unpacked program.
(cd "$scratch/one/zambbs" &&
  ZAMBBS=$binary MAKE_SAMPLE_DISC=$make_sample_disc AUTOPKGTEST_TMP=$scratch/autopkgtest \
    sh debian/tests/batch-run) || fail "debian/tests/batch-run failed on the package"

rm -rf "$scratch"
echo "debian package: 1 passed, 0 failed"
