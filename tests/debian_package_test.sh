#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package with CPack into a scratch folder, then either
# checks its files and control fields (contents) or has lintian check it
# (lintian): no error and no warning may remain.
#
#   debian_package_test.sh BUILD_DIR VERSION contents|lintian
set -u
build=$(cd "$1" && pwd)
version=$2
mode=$3
out=$(mktemp -d "${TMPDIR:-/tmp}/marloven-deb.XXXXXX")
trap 'rm -rf "$out"' EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}
skip() {
  echo "SKIP: $*"
  exit 77
}
command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed"
# A cross build's tests run under an emulator; there the target's libraries
# are unpacked, not installed, so dpkg-shlibdeps finds no package for them.
[ "${MARLOVEN_TEST_EMULATED:-}" = 1 ] &&
  skip "a cross build: dpkg-shlibdeps finds no installed package of the target's libraries"
# CPack hands the program to dpkg-shlibdeps, which needs file(1) too.
command -v dpkg-shlibdeps >/dev/null || skip "dpkg-shlibdeps is not installed (./dev installs dpkg-dev)"
command -v file >/dev/null || skip "file is not installed (./dev installs it)"
if [ "$mode" = lintian ] && ! command -v lintian >/dev/null; then
  skip "lintian is not installed, so the package is not checked by it (CI installs it: ./dev deps lintian)"
fi

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { echo "FAIL: cpack failed:"; cat "$out/cpack.log"; exit 1; }
package=$(find "$out" -maxdepth 1 -name '*.deb')
[ "$(echo "$package" | wc -w)" = 1 ] || { echo "FAIL: expected one package, found: $package"; exit 1; }

if [ "$mode" = lintian ]; then
  # lintian warns when run as root, as tests here are; that line is not a finding.
  report=$(lintian --fail-on error,warning "$package" 2>&1)
  code=$?
  report=$(grep -v '^running with root privileges is not recommended!$' <<<"$report")
  [ $code -eq 0 ] || fail "lintian (exit $code) reports:"$'\n'"$report"
  [ $status -eq 0 ] && echo "lintian finds no error and no warning in $(basename "$package")${report:+; it notes:
$report}"
  exit $status
fi

files=$(dpkg-deb -c "$package" | awk '{ print $NF }')
for file in ./usr/bin/marloven ./usr/share/man/man1/marloven.1.gz ./usr/share/doc/marloven/copyright \
  ./usr/share/doc/marloven/changelog.Debian.gz; do
  grep -qxF "$file" <<<"$files" || fail "the package lacks $file"
done
field() { dpkg-deb -f "$package" "$1"; }
[ "$(field Package)" = marloven ] || fail "the package is not named marloven"
[[ "$(field Version)" == "$version"-* ]] || fail "the package version $(field Version) is not $version-REVISION"
# Every library the program links, with the lowest version it needs.
for library in libc6 libgcc-s1 libregina3 libstdc++6; do
  field Depends | tr ',' '\n' | sed 's/^ *//' | cut -d' ' -f1-2 | grep -qxF "$library (>=" ||
    fail "the package does not depend on a version of $library: $(field Depends)"
done
[ "$(field Recommends)" = regina-rexx ] || fail "the package does not recommend regina-rexx"
[ -n "$(field Maintainer)" ] || fail "the package names no maintainer"
[ -n "$(field Description)" ] || fail "the package has no description"

mkdir "$out/root"
dpkg-deb -x "$package" "$out/root"
doc=$out/root/usr/share/doc/marloven
# gzip -9n: no file name (flags 0), no time stamp (0), best compression (2).
for gz in usr/share/man/man1/marloven.1.gz usr/share/doc/marloven/changelog.Debian.gz; do
  [ "$(od -An -tx1 -j3 -N6 "$out/root/$gz" 2>/dev/null | tr -d ' \n')" = 000000000002 ] ||
    fail "$gz is not compressed as gzip -9n does it"
done
grep -qxF "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$doc/copyright" ||
  fail "the copyright file is not in the machine-readable form"
grep -qxF "License: Expat" "$doc/copyright" || fail "the copyright file does not name the MIT (Expat) licence"
grep -qF "Permission is hereby granted, free of charge" "$doc/copyright" ||
  fail "the copyright file lacks the licence text"
head -1 <(gzip -dc "$doc/changelog.Debian.gz") | grep -qF "marloven ($(field Version)) " ||
  fail "the changelog's entry is not for version $(field Version)"
[ $status -eq 0 ] && echo "built $(basename "$package")"
exit $status
